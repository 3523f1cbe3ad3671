# Shared by the scripts: where the source is, and a cache that a fresh clone can hit.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# The test programs' precompiled header: without these the compiler cache passes over every test
# source (no source reads the date or time macros).
export CCACHE_SLOPPINESS=pch_defines,time_macros
jobs="${OMBREVIA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
