#!/usr/bin/env bash
# The fuzz build uses clang, the other builds g++. The units below hold what clang has refused
# before while g++ took it: an intrinsic that clang defines as a macro (a template argument list
# inside its call splits into two macro arguments), a lambda that names a structured binding of
# its caller (clang before 16 refuses it), and a table computed at compile time (clang
# bounds the steps of a constant evaluation far lower than g++). A syntax check of these units
# is cheap enough to run with every test. Skipped where clang is not installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
clang="${CLANGXX:-clang++}"
command -v "$clang" > /dev/null || { echo "no $clang: skipped"; exit 77; }
units=(
  engine/gfx/tile_blit.cpp  # SSE2 shuffles of template helpers
  world/walls.cpp           # includes the footprint table, built at compile time
  rules/military_alerts.cpp # a lambda using names from its caller's structured binding
)
status=0
for unit in "${units[@]}"; do
  "$clang" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -msse2 -I "$root" "$root/$unit" ||
    { echo "clang refuses $unit"; status=1; }
done
exit "$status"
