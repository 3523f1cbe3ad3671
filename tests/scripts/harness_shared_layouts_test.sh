#!/usr/bin/env bash
# The stand-in castle layouts written once for a test run: a set-up game that links them plays as
# one that writes its own, and truly reads them from the shared folder (its layouts emptied, the
# lord builds otherwise); a folder stamped by another program file is left alone.
#   harness_shared_layouts_test.sh HARNESS
set -u
harness=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# A computer lord's first minutes, raising his castle from his layout.
play() {
  "$harness" --map Riverlands --ticks 800 --every 100 --mode setup --players 2 --lord 2 9 \
    --resources 3
}
own=$(unset OMBREVIA_HARNESS_LAYOUTS; play) || fail "the run with its own layouts failed"
"$harness" --write-layouts "$work/shared" || fail "--write-layouts failed"
written=$(find "$work/shared/aiv" -name '*.aiv' | wc -l)
[ "$written" = 128 ] || fail "--write-layouts wrote $written layouts, not 128"
linked=$(OMBREVIA_HARNESS_LAYOUTS="$work/shared" play) || fail "the run with the shared layouts failed"
[ "$linked" = "$own" ] || fail "a game with the shared layouts plays otherwise than one with its own"
for f in "$work/shared/aiv/"*.aiv; do : >"$f"; done
emptied=$(OMBREVIA_HARNESS_LAYOUTS="$work/shared" play 2>/dev/null)
[ "$emptied" != "$own" ] || fail "the run did not read the shared folder's layouts"
echo "another program file" >"$work/shared/written-by"
stale=$(OMBREVIA_HARNESS_LAYOUTS="$work/shared" play) || fail "the run beside a stale folder failed"
[ "$stale" = "$own" ] || fail "the run read layouts that another program file wrote"
echo "shared layouts: linked and read from their folder, left alone when another program wrote them"
