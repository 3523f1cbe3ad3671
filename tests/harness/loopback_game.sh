#!/usr/bin/env bash
# Plays one network game of the harness over loopback, one process a seat, each with its own
# configuration, documents and runtime folders, and checks what the processes print:
#   agree        every process prints the same checksums at every printed turn;
#   kill-joiner  the last joiner is killed (SIGKILL) mid-game: the others see him leave and agree,
#                at the latest from the end of one repair on;
#   kill-host    the same with the host killed: the game goes on under a new host;
#   diverge      the first joiner alone changes a chimp at DIVERGE_AT: the next report
#                splinters, every process passes the repair's states, and from the repair's end
#                on every checksum agrees again;
#   select       as agree, while the host's player alone selects his units every SELECT_EVERY
#                turns and drops them again: the marks only his machine sees never splinter;
#   trade        as agree, and the allies' gifts moved goods: every process prints the same
#                trade totals, and slots 1 and 2 each gave something;
#   team-wins    the player of the last slot, who plays alone, is killed mid-game: his team is out,
#                and the others' team wins at the same turn on every survivor;
#   map-sent     the joiners lack the map's file, which the host holds: the host sends it, every
#                machine starts from the file and they agree;
#   hostile      as agree, with a peer that sends what his interface could not: every process
#                refuses the same chores for the same reasons (not offered, out of range, late),
#                and none of them splinters for it;
#   stall        the last joiner stops answering twice (SIGSTOP for STALL_SECONDS, 17 by
#                default: more than the 15 s after which the host notices), then goes on: both
#                times the host notices the stall, decides on reason 67 (the player is back) once
#                his messages come again, and forgets the slot; the game goes on and agrees;
#   back-in-setup  the last joiner leaves the set-up by its Back once every player is in: he plays
#                nothing and ends by himself, every other machine frees his slot in the set-up,
#                and the host starts the game of the others, who agree to the end;
#   turn-view    as agree, with the first joiner alone turning his view a quarter every
#                TURN_EVERY turns (50 by default): a view is one machine's, and the game agrees;
#   save-load    the host has every machine save the game at SAVE_AT (the script issues nothing
#                after it), and the game goes on alike everywhere; then a new session loads the
#                saves and plays on: every process prints what the unbroken game printed after
#                the saved turn.
# In every scenario the survivors that print the end of the game print the same line.
# The run waits for printed turns, never for a time; LIMIT seconds only end a hung run.
#   loopback_game.sh HARNESS MAP TICKS EVERY PLAYERS SCENARIO [harness options...]
set -u
harness=$(realpath "$1") map=$2 ticks=$3 every=$4 players=$5 scenario=$6
shift 6
options=("$@")
# Every seat runs in its own folder: the script's path must hold from there.
for i in "${!options[@]}"; do
  [ "$i" -gt 0 ] && [ "${options[$((i - 1))]}" = --script ] && options[$i]=$(realpath "${options[$i]}")
done
limit=${LIMIT:-600}
kill_turn=$((ticks / 3))
diverge_at=${DIVERGE_AT:-250}
save_at=${SAVE_AT:-$((ticks * 4 / 5))}
select_every=${SELECT_EVERY:-30}

work=$(mktemp -d)
declare -a pids
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  if [ "${keep:-0}" = 1 ]; then echo "outputs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for k in $(seq 1 "$players"); do
    echo "--- seat $k (stdout, then stderr)"
    grep -v '^turn' "$work/$k/out" 2>/dev/null | head -40
    tail -20 "$work/$k/err" 2>/dev/null
  done
  keep=1
  exit 1
}

out_of_time() { [ "$SECONDS" -gt "$limit" ]; }

start_seat() {
  local k=$1
  shift
  mkdir -p "$work/$k/run" "$work/$k/config" "$work/$k/documents"
  chmod 700 "$work/$k/run"
  # Each seat in its own folder, which holds its own install maps too.
  (cd "$work/$k" && XDG_RUNTIME_DIR="$work/$k/run" XDG_CONFIG_HOME="$work/$k/config" \
    XDG_DOCUMENTS_DIR="$work/$k/documents" HOME="$work/$k" exec \
    "$harness" --map "$map" --ticks "$ticks" --every "$every" --name "Seat$k" "${options[@]}" "$@" \
    >"$work/$k/out" 2>"$work/$k/err") &
  pids[$k]=$!
}

# Waits until a seat's output holds a line matching the pattern.
wait_for_line() {
  local k=$1 pattern=$2
  until grep -qE "$pattern" "$work/$k/out" 2>/dev/null; do
    out_of_time && fail "seat $k printed no line like '$pattern' in $limit s"
    kill -0 "${pids[$k]}" 2>/dev/null || grep -qE "$pattern" "$work/$k/out" ||
      fail "seat $k ended before printing '$pattern'"
    sleep 0.1
  done
}

victim=0
leaver=0
case $scenario in
  back-in-setup) leaver=$players ;;
  kill-joiner) victim=$players ;;
  team-wins) victim=$players ;;  # until the slots are known
  kill-host) victim=1 ;;
  agree | diverge | trade | save-load | map-sent | hostile | select | stall | turn-view) ;;
  *) echo "unknown scenario $scenario"; exit 2 ;;
esac

# Plays one game: every seat starts with the options given here too, the victim (if any) is
# killed once he printed the kill turn, and every survivor must end at the last turn.
play_round() {
  if [ "$scenario" = select ]; then
    start_seat 1 --host 0 --players "$players" --select-every "$select_every" "$@"
  elif [ "$leaver" != 0 ]; then
    start_seat 1 --host 0 --players "$players" --setup-leavers 1 "$@"
  else
    start_seat 1 --host 0 --players "$players" "$@"
  fi
  wait_for_line 1 '^port [0-9]+$'
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/1/out")
  for k in $(seq 2 "$players"); do
    if [ "$scenario" = diverge ] && [ "$k" = 2 ]; then
      start_seat "$k" --connect "127.0.0.1:$port" --diverge-at "$diverge_at" "$@"
    elif [ "$scenario" = turn-view ] && [ "$k" = 2 ]; then
      start_seat "$k" --connect "127.0.0.1:$port" --turn-view "${TURN_EVERY:-50}" "$@"
    elif [ "$scenario" = map-sent ]; then
      start_seat "$k" --connect "127.0.0.1:$port" --lacks-map "$@"
    elif [ "$k" = "$leaver" ]; then
      start_seat "$k" --connect "127.0.0.1:$port" --players "$players" --back-in-setup "$@"
    else
      start_seat "$k" --connect "127.0.0.1:$port" "$@"
    fi
  done

  if [ "$scenario" = team-wins ]; then
    # The joiners take their slots in the order they reach the host: the victim is the seat
    # that plays the lone last slot.
    for k in $(seq 1 "$players"); do
      wait_for_line "$k" '^slot [0-9]+ of'
      grep -q "^slot $players of" "$work/$k/out" && victim=$k
    done
  fi
  if [ "$victim" != 0 ]; then
    wait_for_line "$victim" "^turn $kill_turn "
    kill -9 "${pids[$victim]}"
    wait "${pids[$victim]}" 2>/dev/null
  fi
  if [ "$scenario" = stall ]; then
    # Twice the last joiner falls silent long enough to be noticed, and comes back; the second
    # silence starts once the host has forgotten the first.
    for round in 1 2; do
      if [ "$round" = 1 ]; then
        wait_for_line "$players" "^turn $kill_turn "
      else
        wait_for_line 1 '^stall of slot [0-9]+ over'
      fi
      kill -STOP "${pids[$players]}"
      sleep "${STALL_SECONDS:-17}"
      kill -CONT "${pids[$players]}"
      until [ "$(grep -c '^stall decided ' "$work/1/out")" -ge "$round" ]; do
        out_of_time && fail "the host decided no stall in round $round"
        sleep 0.2
      done
    done
  fi

  if [ "$leaver" != 0 ]; then
    while kill -0 "${pids[$leaver]}" 2>/dev/null; do
      out_of_time && fail "the leaver did not end within $limit s"
      sleep 0.2
    done
    wait "${pids[$leaver]}" || fail "the leaver failed"
  fi
  survivors=()
  for k in $(seq 1 "$players"); do
    [ "$k" != "$victim" ] && [ "$k" != "$leaver" ] && survivors+=("$k")
  done
  for k in "${survivors[@]}"; do
    while kill -0 "${pids[$k]}" 2>/dev/null; do
      out_of_time && fail "seat $k did not end within $limit s"
      sleep 0.2
    done
    wait "${pids[$k]}" || fail "seat $k failed"
    grep -q "^turn $ticks " "$work/$k/out" || fail "seat $k did not reach turn $ticks"
  done
}

if [ "$scenario" = save-load ]; then
  # The unbroken game, saved on every machine on the way; then a new session of the same seats
  # (each with its own saves folder) loads the saves and plays on.
  play_round --net-save "$save_at" loopback
  for k in "${survivors[@]}"; do
    mv "$work/$k/out" "$work/$k/unbroken"
    saved=$(sed -n 's/^saved at turn \([0-9]*\)$/\1/p' "$work/$k/unbroken")
    [ -n "$saved" ] || fail "seat $k saved nothing"
    [ "$saved" = "$(sed -n 's/^saved at turn \([0-9]*\)$/\1/p' "$work/1/unbroken")" ] ||
      fail "seat $k saved at turn $saved, the host at another"
    cmp -s <(grep '^turn' "$work/1/unbroken") <(grep '^turn' "$work/$k/unbroken") ||
      fail "seat $k's unbroken game differs from the host's"
  done
  play_round --net-load loopback
  for k in "${survivors[@]}"; do
    grep -qx "loaded at turn $saved" "$work/$k/out" ||
      fail "seat $k did not load the game saved at turn $saved: $(grep '^loaded' "$work/$k/out")"
    awk -v t="$saved" '$1 == "turn" && $2 > t' "$work/$k/unbroken" >"$work/$k/unbroken_tail"
    [ -s "$work/$k/unbroken_tail" ] || fail "no turns after the save at $saved"
    cmp -s "$work/$k/unbroken_tail" <(grep '^turn' "$work/$k/out") ||
      fail "seat $k's loaded game differs from the unbroken one: $(diff "$work/$k/unbroken_tail" <(grep '^turn' "$work/$k/out") | head -4)"
  done
elif [ "$scenario" = map-sent ]; then
  play_round --map-file
else
  play_round
fi

# The turn from which every survivor must agree: the first, or the end of the last repair any
# of them ran.
from=0
for k in "${survivors[@]}"; do
  ended=$(sed -n 's/^splinter state 0 at turn \([0-9]*\)$/\1/p' "$work/$k/out" | tail -1)
  [ -n "$ended" ] && [ "$ended" -gt "$from" ] && from=$ended
done
turns_from() { awk -v from="$1" '$1 == "turn" && $2 > from' "$2"; }
reference=${survivors[0]}
turns_from "$from" "$work/$reference/out" >"$work/reference"
[ -s "$work/reference" ] || fail "no turns printed after turn $from"
for k in "${survivors[@]}"; do
  turns_from "$from" "$work/$k/out" >"$work/$k/turns"
  cmp -s "$work/reference" "$work/$k/turns" ||
    fail "seat $k's checksums differ from seat $reference's after turn $from: $(diff "$work/reference" "$work/$k/turns" | head -4)"
done

# The end of the game, when it came, came alike everywhere.
grep "^game over" "$work/$reference/out" >"$work/game_over"
for k in "${survivors[@]}"; do
  grep "^game over" "$work/$k/out" | cmp -s "$work/game_over" - ||
    fail "seat $k saw the game end otherwise: $(grep '^game over' "$work/$k/out")"
done

case $scenario in
  agree | trade | save-load | map-sent | hostile | select | stall | turn-view)
    [ "$from" = 0 ] || fail "a repair ran in a game that should agree throughout"
    ;;&
  hostile)
    # A joiner's set-up words that reach the host before his slot is known are the host's alone
    # to refuse; every game command's refusal is every machine's.
    grep "^refused" "$work/$reference/out" | grep -v "^refused no_slot" >"$work/refused"
    for k in "${survivors[@]}"; do
      grep "^refused" "$work/$k/out" | grep -v "^refused no_slot" | cmp -s "$work/refused" - ||
        fail "seat $k refused otherwise: $(grep '^refused' "$work/$k/out" | tr '\n' ';')"
    done
    for want in "not_offered [4-9]" "bad_payload [1-9][0-9][0-9]" "late [1-9]"; do
      grep -qE "^refused $want" "$work/refused" ||
        fail "no 'refused $want' line: $(tr '\n' ';' <"$work/refused")"
    done
    ;;
  select)
    grep -qE '^selected [1-9][0-9]* at turn' "$work/1/out" || fail "the host never selected a unit"
    grep -q '^dropped the selection at turn' "$work/1/out" || fail "the host never dropped a selection"
    for k in $(seq 2 "$players"); do
      grep -qE '^(selected|dropped)' "$work/$k/out" && fail "seat $k selected too"
    done
    ;;
  turn-view)
    turned=$(grep -c '^view turned' "$work/2/out")
    [ "$turned" -ge $((ticks / ${TURN_EVERY:-50} - 1)) ] || fail "seat 2 turned its view only $turned times"
    grep -q '^view turned' "$work/1/out" && fail "the host turned its view too"
    ;;
  stall)
    decided=$(grep -c '^stall decided 67 ' "$work/1/out")
    [ "$decided" = 2 ] || fail "the host decided $decided stalls as back, not 2: $(grep '^stall' "$work/1/out" | tr '\n' ';')"
    for k in "${survivors[@]}"; do
      [ "$(grep -c '^stall decided 67 ' "$work/$k/out")" = 2 ] ||
        fail "seat $k took the host's decision otherwise: $(grep '^stall' "$work/$k/out" | tr '\n' ';')"
    done
    ;;
  trade)
    grep "^trade" "$work/$reference/out" >"$work/trade"
    for k in "${survivors[@]}"; do
      grep "^trade" "$work/$k/out" | cmp -s "$work/trade" - ||
        fail "seat $k's trade totals differ: $(grep '^trade' "$work/$k/out")"
    done
    for slot in 1 2; do
      grep -qE "^trade slot $slot gave [1-9]" "$work/trade" ||
        fail "slot $slot gave nothing: the gifts were refused ($(tr '\n' ';' <"$work/trade"))"
    done
    ;;
  map-sent)
    [ -f "$work/1/mapsZenlith/$map.map" ] || fail "the host wrote no map file"
    size=$(stat -c %s "$work/1/mapsZenlith/$map.map")
    for k in $(seq 2 "$players"); do
      grep -qx "map received ($size bytes)" "$work/$k/out" ||
        fail "seat $k did not receive the host's $size-byte map: $(grep '^map' "$work/$k/out")"
      [ ! -e "$work/$k/mapsZenlith" ] || fail "seat $k held the map before"
      received=$(find "$work/$k/documents" -name "$map.map")
      cmp -s "$work/1/mapsZenlith/$map.map" "$received" || fail "seat $k's map differs from the host's"
    done
    ;;
  team-wins)
    [ -s "$work/game_over" ] || fail "the game never ended after the lone player was killed"
    winners=$(sed -n 's/^game over at turn [0-9]*, won:\(.*\)$/\1/p' "$work/game_over")
    expected=$(seq -s ' ' 1 $((players - 1)))
    [ "$winners" = " $expected" ] || fail "won:$winners, not the team of slots $expected"
    ;;&
  kill-joiner | kill-host | team-wins)
    # The killed player's slot empties, and his assets go, at one turn on every survivor.
    grep "^slot [0-9]* left" "$work/$reference/out" >"$work/left"
    [ -s "$work/left" ] || fail "seat $reference never saw the killed seat leave"
    for k in "${survivors[@]}"; do
      grep "^slot [0-9]* left" "$work/$k/out" | cmp -s "$work/left" - ||
        fail "seat $k saw the leave otherwise: $(grep '^slot' "$work/$k/out")"
    done
    repairs=$(grep -c '^splinter state 10 ' "$work/${survivors[0]}/out")
    [ "$repairs" -le 1 ] || fail "more than one repair after the kill"
    ;;
  back-in-setup)
    left=$(sed -n 's/^left the set-up from slot \([0-9]*\)$/\1/p' "$work/$leaver/out")
    [ -n "$left" ] || fail "the leaver never left the set-up"
    grep -q '^turn' "$work/$leaver/out" && fail "the leaver played turns"
    for k in "${survivors[@]}"; do
      grep -qx "slot $left left the set-up" "$work/$k/out" || fail "seat $k never freed slot $left"
      grep -qx "slot [0-9]* of $((players - 1)) players" "$work/$k/out" ||
        fail "seat $k did not start a game of the $((players - 1)) who stayed: $(grep '^slot' "$work/$k/out")"
    done
    [ "$from" = 0 ] || fail "a repair ran in a game that should agree throughout"
    ;;
  diverge)
    [ "$from" -gt "$diverge_at" ] || fail "no repair ended after the divergence at $diverge_at"
    for k in "${survivors[@]}"; do
      # The states are looked at once a frame, so a loaded machine may pass the first ones
      # (10 on the host, 11 elsewhere) between two looks: any repair state counts.
      grep -qE '^splinter state [1-9][0-9]* ' "$work/$k/out" || fail "seat $k never saw the splinter"
    done
    # Before the fault every machine agreed too.
    for k in "${survivors[@]}"; do
      awk -v t="$diverge_at" '$1 == "turn" && $2 < t' "$work/$k/out" >"$work/$k/before"
      cmp -s "$work/1/before" "$work/$k/before" || fail "seat $k differed before the divergence"
    done
    ;;
esac
echo "$scenario with $players processes: ${#survivors[@]} agree from turn $from to $ticks"
[ -s "$work/game_over" ] && sed 's/^/every survivor: /' "$work/game_over"
[ -s "$work/trade" ] && sed 's/^/every process: /' "$work/trade"
[ -s "$work/refused" ] && sed 's/^/every process: /' "$work/refused"
[ "$scenario" = stall ] && grep '^stall' "$work/1/out" | sed 's/^/host: /'
for k in "${survivors[@]}"; do
  states=$(sed -n 's/^splinter state \([0-9]*\) at.*/\1/p' "$work/$k/out" | tr '\n' ' ')
  [ -n "$states" ] && echo "seat $k passed splinter states: $states"
done
exit 0
