# Runs of the painted scene under Xvfb, shared by the screenshot scripts that frame one corner of
# it: sourced with $out (the picture folder, holding data/ with the game) and $display set.
# showmap_shots NAME "X Y [-calm]" CROP SECONDS...: a run with the view on tile (X, Y), a picture
# after each wait ($out/NAME-n.png) and its CROP enlarged twice ($out/NAME-n-near.png).
showmap_shots() {
  local name="$1" view="$2" crop="$3"
  shift 3
  # A frame buffer folder of its own: the last run's server may still be clearing its file.
  mkdir -p "$out/fb-$name"
  xvfb-run "${display[@]}" -s "-screen 0 1280x1024x24 -fbdir $out/fb-$name" bash -c '
    out="$1"; name="$2"; view="$3"; crop="$4"; shift 4
    cd "$out/data"
    ./ombrevia -showmap 0 0 $view >/dev/null 2>&1 &
    pid=$!
    n=0
    for wait in "$@"; do
      sleep "$wait"; n=$((n + 1))
      convert "xwd:$out/fb-$name/Xvfb_screen0" "$out/$name-$n.png"
      convert "$out/$name-$n.png" -crop "$crop" +repage -scale 200% "$out/$name-$n-near.png"
    done
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' showmap "$out" "$name" "$view" "$crop" "$@"
  rm -rf "$out/fb-$name"
}
