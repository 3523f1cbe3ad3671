# The hand that plays under Xvfb, shared by the screenshot scripts: sourced inside the xvfb-run
# shell with $out (the picture folder) and $data set. The X server's frame buffer file is read
# from $out/fb/, or from the folder $frame_buffer names.
# The screen is 1024x768: the front end's 800x600 layout sits at (112, 84), and menu clicks are
# layout positions plus that origin.
frame_buffer="${frame_buffer:-$out/fb}"
shot() { convert "xwd:$frame_buffer/Xvfb_screen0" "$out/$1.png"; }
# A click as a hand makes it: the press and the release in different frames.
at() {
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.05; xdotool mouseup 1; sleep "${3:-0.5}"
}
right_click() {
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 3; sleep 0.05; xdotool mouseup 3; sleep 0.5
}
drag() {
  xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.3
  xdotool mousemove "$(( ($1 + $3) / 2 ))" "$(( ($2 + $4) / 2 ))"; sleep 0.2
  xdotool mousemove "$3" "$4"; sleep 0.3; xdotool mouseup 1; sleep 0.5
}
menu() { at $((112 + $1)) $((84 + $2)) "${3:-0.5}"; }
# Views are waited for, not slept for: on a loaded machine a view may come seconds late. The
# screen is compared on the left part of the layout, away from the video box of the main menu.
region=480x560+112+104
grab() { convert "xwd:$frame_buffer/Xvfb_screen0" -crop "$region" +repage "$1"; }
unlike() { printf "%.0f" "$(compare -metric AE -fuzz 4% "$1" "$2" null: 2>&1 | cut -d" " -f1)"; }
# Until two grabs a second apart are alike: a fade or a scroll has ended.
still() {
  grab "$out/poll-last.png"
  for _ in $(seq 30); do
    sleep 1; grab "$out/poll.png"
    [ "$(unlike "$out/poll.png" "$out/poll-last.png")" -le 50 ] && return 0
    mv "$out/poll.png" "$out/poll-last.png"
  done
  echo "the screen did not settle" >&2
}
# Clicks a layout button that leads to another view, and waits until more than a third of the
# region has changed (a lit or pressed button is far less) and the new view has settled.
to_view() {
  xdotool mousemove $((112 + $1)) $((84 + $2)); sleep 0.5
  grab "$out/poll-before.png"
  xdotool mousedown 1; sleep 0.05; xdotool mouseup 1
  for _ in $(seq 120); do
    sleep 0.25; grab "$out/poll.png"
    if [ "$(unlike "$out/poll.png" "$out/poll-before.png")" -gt 90000 ]; then still; return 0; fi
  done
  echo "no new view after the click at $1,$2" >&2
}
# Starts the game and goes through the title pages, Skirmish and the free skirmish's set-up into
# a game with one computer lord, on the map at layout row $1 of the set-up's list (default 462,
# Riverlands; 422 is Islet), the game speed $2 steps faster on the options' slider (default
# none), with the starting goods of the level button at layout column $3 (default 295, plenty;
# 205 is the middle level); $pid is the game.
start_skirmish() {
  cd "$data"
  ./ombrevia >"$out/log.txt" 2>&1 &
  pid=$!
  sleep 5
  for _ in 1 2 3 4; do at 512 700 1; done     # two logos, the title page, the intro video
  sleep 2; xdotool key Return                  # a first start asks for a name: the default one
  sleep 2; still
  to_view 226 205                             # Skirmish
  to_view 536 223                             # Free skirmish: the set-up view fades in
  menu 664 "${1:-462}" 1                       # the map
  menu 505 50 0.8; menu 62 263 0.5            # Lords: the first lord joins
  menu 589 463                                # the lord choice closes
  menu "${3:-295}" 294                         # the level of starting resources
  if [ "${2:-0}" -gt 0 ]; then
    menu 311 385 0.8; menu 400 400 0.6          # the game options: the game speed slider
    for _ in $(seq "$2"); do menu 560 401 0.3; done
    menu 400 150 0.5                            # a click beside the slider closes it
    menu 400 461 0.8                            # OK
  fi
  to_view 692 565; sleep 2                    # Start
  xdotool mousemove 1000 300; sleep 0.5
}
# Thousandths of a screen rectangle (WxH+X+Y) in a colour, give or take 15 %.
colour_share() {
  convert "xwd:$frame_buffer/Xvfb_screen0" -crop "$1" +repage -fuzz 15% -fill white -opaque "$2" \
    -fill black +opaque white -format "%[fx:int(mean*1000)]" info:
}
# Thousandths of the ground about the mouse at (X, Y) that the pale tiles of a refused site
# cover: over a site the build menu refuses, the footprint shows as those tiles instead of the
# building.
refused_marks() {
  local x=$(( $1 > 200 ? $1 - 200 : 0 )) y=$(( $2 > 100 ? $2 - 100 : 0 ))
  convert "xwd:$frame_buffer/Xvfb_screen0" -crop "400x300+$x+$y" +repage -fuzz 6% -fill white \
    -opaque "srgb(213,210,197)" -fill black +opaque white -format "%[fx:int(mean*1000)]" info:
}
# Each building goes on the first of its candidate sites that the build menu does not refuse.
# $1 and $2: the page and the button; the sites follow. The site taken is left in $site.
place_first() {
  local page="$1" button="$2"; shift 2
  site=""
  for xy in "$@"; do
    at $page 0.8; at $button 0.3
    set -- $xy
    xdotool mousemove "$1" "$2"; sleep 0.8
    if [ "$(refused_marks "$1" "$2")" -lt 30 ]; then
      site="$xy"; at "$1" "$2" 1; right_click 600 600; return 0
    fi
    right_click 600 600
  done
  echo "no site took the building of $page / $button" >&2
}
