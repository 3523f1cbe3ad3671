# Runs the harness program over a chore script and checks what the project relies on:
#   MODE repeat     the same script twice prints the same checksums at every turn;
#   MODE save_load  a game saved at each of SAVES and continued from the save prints what the
#                   unbroken run prints from that turn on;
#   MODE same_as    the script prints at every turn what OTHER_SCRIPT prints (a script with
#                   chores that must be refused against the same script without them), or what
#                   it prints when its game begins with OTHER_START (the same game played from
#                   another seat);
#   MODE expected   the checksums match the checked-in EXPECTED file, so every build (Release,
#                   sanitizers) must agree with it; OMBREVIA_REGENERATE=1 in the environment
#                   writes the file instead;
#   MODE old_save   a game saved at SAVES (one turn) stamped as written by version VERSION loads
#                   through that version's upgrades and plays on to the checksums of the
#                   checked-in EXPECTED file (OMBREVIA_REGENERATE=1 writes it), so every build
#                   agrees on what an older file becomes;
#   MODE report     a run with --report REPORT prints report lines and, those left out, the same
#                   checksums as a run without: the report only reads the game;
#   MODE outcomes   one run, which checks the script's expect lines and nothing else;
#   MODE fails      the run fails and its message matches FAILURE (a script whose expect must be
#                   unmet shows that the check bites).
# Every run checks the script's outcome lines, "expect TURN SLOT KEY OP VALUE" (OP one of == !=
# < <= > >=): after the tick of TURN the slot's report KEY (see ombrevia-harness --report) must
# compare so with VALUE, e.g. "expect 1500 2 structures >= 20" or "expect 900 1 result == won";
# the harness fails naming the first unmet one. A loading run checks those after its save.
# cmake -DHARNESS=... -DMAP=... -DSCRIPT=... -DTICKS=... -DEVERY=... -DWORK=... -DMODE=...
#       [-DSTART="--mode setup ..."] [-DSAVES=k1,k2] [-DEXPECTED=file] [-DOTHER_SCRIPT=file]
#       [-DOTHER_START="..."] [-DREPORT=K] [-DFAILURE=regex] [-DVERSION=V] [-DNO_REFUSALS=1]
#       -P check.cmake
# NO_REFUSALS: a script that sends no chores of its own fails on any chore the game refuses, since
# every such chore is one the game's own players (the computer lords) issued wrongly.
# START: the options every run of the script begins its game with, the loading runs too.
file(MAKE_DIRECTORY ${WORK})
separate_arguments(start_args UNIX_COMMAND "${START}")

function(run_harness out_var)
  execute_process(
    COMMAND ${HARNESS} --map ${MAP} --script ${SCRIPT} --ticks ${TICKS} --every ${EVERY}
            ${start_args} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "harness failed (${rc}) with ${ARGN}:\n${err}")
  endif()
  if(out STREQUAL "")
    message(FATAL_ERROR "harness printed no checksums")
  endif()
  if(NO_REFUSALS AND err MATCHES "chores: turn [0-9]+: [^\n]* refused: [^\n]*")
    message(FATAL_ERROR "the game refused a chore it issued itself: ${CMAKE_MATCH_0}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# The lines of a run from the first that reports a turn after `turn`.
function(lines_after text turn out_var)
  string(REPLACE "\n" ";" lines "${text}")
  set(kept "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^turn ([0-9]+) " AND CMAKE_MATCH_1 GREATER turn)
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  set(${out_var} "${kept}" PARENT_SCOPE)
endfunction()

# Checks a run against the checked-in EXPECTED file, or writes the file instead when
# OMBREVIA_REGENERATE is set in the environment.
function(compare_with_expected got what)
  if(DEFINED ENV{OMBREVIA_REGENERATE} AND NOT "$ENV{OMBREVIA_REGENERATE}" STREQUAL "")
    file(WRITE ${EXPECTED} "${got}")
    message(STATUS "wrote ${EXPECTED}")
    return()
  endif()
  file(READ ${EXPECTED} want)
  if(NOT got STREQUAL want)
    file(WRITE ${WORK}/got.txt "${got}")
    message(FATAL_ERROR "${what}: see ${WORK}/got.txt (a change that means to change the game "
                        "regenerates the file with OMBREVIA_REGENERATE=1)")
  endif()
endfunction()

if(MODE STREQUAL "repeat")
  run_harness(first)
  run_harness(second)
  if(NOT first STREQUAL second)
    file(WRITE ${WORK}/first.txt "${first}")
    file(WRITE ${WORK}/second.txt "${second}")
    message(FATAL_ERROR "two runs of one script differ: see ${WORK}/first.txt and second.txt")
  endif()
elseif(MODE STREQUAL "save_load")
  string(REPLACE "," ";" saves "${SAVES}")
  set(save_args "")
  foreach(k IN LISTS saves)
    list(APPEND save_args --save-at ${k} ${WORK}/at_${k}.sav)
  endforeach()
  run_harness(unbroken ${save_args})
  foreach(k IN LISTS saves)
    run_harness(continued --load ${WORK}/at_${k}.sav)
    lines_after("${unbroken}" ${k} expected_tail)
    if(NOT continued STREQUAL expected_tail)
      file(WRITE ${WORK}/unbroken_after_${k}.txt "${expected_tail}")
      file(WRITE ${WORK}/loaded_at_${k}.txt "${continued}")
      message(FATAL_ERROR "the game loaded at turn ${k} runs on differently: see "
                          "${WORK}/unbroken_after_${k}.txt and loaded_at_${k}.txt")
    endif()
  endforeach()
elseif(MODE STREQUAL "same_as")
  run_harness(got)
  if(DEFINED OTHER_SCRIPT)
    set(SCRIPT ${OTHER_SCRIPT})
  endif()
  if(DEFINED OTHER_START)
    separate_arguments(start_args UNIX_COMMAND "${OTHER_START}")
  endif()
  run_harness(want)
  if(NOT got STREQUAL want)
    file(WRITE ${WORK}/script.txt "${got}")
    file(WRITE ${WORK}/other_script.txt "${want}")
    message(FATAL_ERROR "the two scripts play differently: see ${WORK}/script.txt and "
                        "other_script.txt")
  endif()
elseif(MODE STREQUAL "expected")
  run_harness(got)
  compare_with_expected("${got}" "the checksums differ from ${EXPECTED}")
elseif(MODE STREQUAL "old_save")
  run_harness(unbroken --save-at ${SAVES} ${WORK}/old.sav --save-version ${VERSION})
  run_harness(got --load ${WORK}/old.sav)
  compare_with_expected("${got}" "the version ${VERSION} save plays on differently from ${EXPECTED}")
elseif(MODE STREQUAL "report")
  run_harness(plain)
  run_harness(reported --report ${REPORT})
  string(REGEX REPLACE "report [^\n]*\n" "" checksums_only "${reported}")
  if(NOT reported MATCHES "report turn=[0-9]+ slot=[1-8] keep=")
    message(FATAL_ERROR "--report ${REPORT} printed no report lines")
  endif()
  if(NOT checksums_only STREQUAL plain)
    file(WRITE ${WORK}/plain.txt "${plain}")
    file(WRITE ${WORK}/reported.txt "${reported}")
    message(FATAL_ERROR "the report changes the game: see ${WORK}/plain.txt and reported.txt")
  endif()
elseif(MODE STREQUAL "outcomes")
  run_harness(got)
elseif(MODE STREQUAL "fails")
  execute_process(
    COMMAND ${HARNESS} --map ${MAP} --script ${SCRIPT} --ticks ${TICKS} --every ${EVERY}
            ${start_args}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the run passed; it should have failed with: ${FAILURE}")
  endif()
  if(NOT err MATCHES "${FAILURE}")
    message(FATAL_ERROR "the run failed, but not with '${FAILURE}':\n${err}")
  endif()
else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
