# Shared by the scripts: where the source is, and a cache that a fresh clone can hit.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
jobs="${OMBREVIA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
