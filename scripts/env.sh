# Shared by the scripts: where the source is, and a cache that a fresh clone can hit.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# The test programs' precompiled header: without these the compiler cache passes over every test
# source (no source reads the date or time macros).
export CCACHE_SLOPPINESS=pch_defines,time_macros
jobs="${OMBREVIA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The Release programs in build/, which the screenshot scripts share: one script at a time
# configures and builds them, so that scripts run side by side never build over one another.
# release_build [TARGET...]: every target when none is named.
release_build() {
  mkdir -p "$root/build"
  (
    flock 9
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBREVIA_TESTS=OFF
    cmake --build "$root/build" -j "$jobs" ${1:+--target "$@"}
  ) 9>"$root/build/.build-lock"
}
# A screenshot script's game keeps its settings, saves and single-instance lock in the script's
# own folder OUT (OUT/documents, OUT/run), never in the user's: scripts run side by side, and a
# game played meanwhile, neither share nor change each other's, and each run starts as a first
# start does.
own_game_folders() {
  export XDG_DOCUMENTS_DIR="$1/documents" XDG_RUNTIME_DIR="$1/run"
  mkdir -p "$XDG_DOCUMENTS_DIR"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}
