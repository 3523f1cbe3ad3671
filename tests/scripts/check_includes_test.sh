#!/usr/bin/env bash
# The include check passes a clean tree and fails one with an upward include planted in it.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-includes"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/gfx" "$tree/platform" "$tree/world" "$tree/ui"
echo '#include "platform/screen.h"' > "$tree/engine/gfx/clean.cpp"
echo '#include "engine/gfx/display.h"' > "$tree/world/clean.cpp"
echo '#include "world/world_map.h"' > "$tree/ui/clean.cpp"
mkdir -p "$tree/structures"
echo '#include "ui/screen_manager.h"' > "$tree/structures/reads_state.cpp"
"$check" "$tree" > /dev/null || { echo "a clean tree was refused"; exit 1; }

plant() {  # file, line: the check must fail with the line in place
  local file="$tree/$1"
  mkdir -p "$(dirname "$file")"
  echo "$2" > "$file"
  if "$check" "$tree" > /dev/null; then
    echo "not caught: $1: $2"
    exit 1
  fi
  rm "$file"
}
plant engine/gfx/up.h '#include "ui/screen_manager.h"'
plant engine/files/up.cpp '  #  include "world/world_map.h"'
plant engine/up.cpp '#include "net/net_session.h"'
plant platform/up.cpp '#include "engine/gfx/display.h"'
plant world/up.cpp '#include "app/section_table.h"'
plant structures/up.cpp '#include "ui/interface_services.h"'
plant chimps/up.h '#include "frontend/front_end_menus.h"'
plant ai/up.cpp '#include "ui/map_view.h"'
echo "upward includes are caught"
