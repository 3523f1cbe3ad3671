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
echo '#include "ui/local_view.h"' > "$tree/structures/reads_view.cpp"
echo '#include <cstdint>' > "$tree/ui/local_view.h"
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
plant structures/reads_state.cpp '#include "ui/screen_manager.h"'
plant net/reads_state.h '#include "ui/screen_manager.h"'
plant rules/up.cpp '#include "frontend/settings_file.h"'
plant chimps/up.h '#include "frontend/front_end_menus.h"'
plant ai/up.cpp '#include "ui/map_view.h"'
# The simulation's one window on the interface must not lead on into the rest of it.
echo '#include "ui/screen_manager.h"' > "$tree/ui/local_view.h"
if "$check" "$tree" > /dev/null; then
  echo "not caught: ui/local_view.h including an interface header"
  exit 1
fi
echo "upward includes are caught"
