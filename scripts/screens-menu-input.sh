# The in-game menus' hand, sourced after screens-input.sh: keys for the game window and clicks on
# the buttons of the open popup, given from the popup's corner. Over the 1024x768 game view the
# menus and option pages (504x360 once rounded to frame tiles) stand centred above the bottom
# panel, at (260, 140); panel_at moves the corner for other popups.
menu_x=260; menu_y=140
panel_at() { menu_x="$1"; menu_y="$2"; }
# $1 key name for xdotool; the game reads the press and the release in different frames.
press_key() {
  local window
  window=$(xdotool search --name Ombrevia | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; sleep "${2:-1}"
}
# A click on a 27-pixel-high control at ($1, $2) of the popup, $3 wide, $4 pixels from its left
# edge (the middle when not given).
in_menu() {
  local dx="${4:-$(($3 / 2))}"
  at $((menu_x + $1 + dx)) $((menu_y + $2 + 13)) "${5:-0.8}"
  xdotool mousemove $((menu_x + 20)) $((menu_y + 20)); sleep 0.3
}
