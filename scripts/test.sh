#!/usr/bin/env bash
# Installs what is missing, refuses C++ files not formatted as .clang-format asks, builds, and runs
# every test, side by side, each window test in a session of its own (scripts/session-run.sh).
# Runs the suite twice: built as usual in build/, then built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/, where any memory error, undefined behaviour or leak
# fails the test that met it. VELORIS_SANITIZE=0 leaves out the second run.
# Arguments go to ctest. With -R, -L or -E, only what the chosen tests run is built:
# `bash scripts/test.sh -R tst_music` builds and runs one test program, `-L unit` the logic's tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/locale.sh"
sanitize=${VELORIS_SANITIZE:-1}
bash "$root/scripts/install-deps.sh" --tests
bash "$root/scripts/check-format.sh"

# Arguments that choose tests: only what those tests run is built.
chosen=false
for argument in "$@"; do
  case "$argument" in
    -R | --tests-regex | -R* | --tests-regex=* | -L | --label-regex | -L* | --label-regex=*) chosen=true ;;
    -E | --exclude-regex | -E* | --exclude-regex=* | -LE | --label-exclude | -LE* | --label-exclude=*) chosen=true ;;
  esac
done

# The build targets whose programs the chosen tests run.
targets_for() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --show-only=json-v1 "$@" | python3 "$root/scripts/test_targets.py" "$dir"
}

# Builds the folder in full, or only what the chosen tests need.
build() {
  local dir=$1 options=()
  [ "$dir" = "$root/build-sanitize" ] && options+=(--sanitize)
  if ! $chosen; then
    bash "$root/scripts/build.sh" "${options[@]}"
    return
  fi
  bash "$root/scripts/build.sh" "${options[@]}" --configure-only
  local targets
  targets=$(targets_for "$dir" "${ctest_arguments[@]}")
  # shellcheck disable=SC2086 # one word a target
  [ -z "$targets" ] || bash "$root/scripts/build.sh" "${options[@]}" $targets
}

ctest_arguments=("$@")
build "$root/build"
[ "$sanitize" = 0 ] || build "$root/build-sanitize"
if ! $chosen || ctest --test-dir "$root/build" -N "$@" | grep -q ' fuzz_'; then
  bash "$root/fuzz/build.sh"
fi

# GStreamer's "bad" plugins, unpacked (not installed) for the tests of hostile melodies.
bash "$root/scripts/gst-bad-plugins.sh" "$root/build/gst-bad"
[ "$sanitize" = 0 ] || bash "$root/scripts/gst-bad-plugins.sh" "$root/build-sanitize/gst-bad"

# Tests side by side, one a core that this command may use; the window tests as many at once as
# there are sessions (scripts/session-run.sh starts one for each): one a core, at most four, each
# with a web engine. Arguments given (-j1, say) come after and win.
cores=$(nproc)
sessions=${VELORIS_TEST_SESSIONS:-$((cores < 4 ? cores : 4))}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"sessions": ['
  for ((slot = 0; slot < sessions; slot++)); do
    printf '%s{"id": "%d", "slots": 1}' "$([ "$slot" = 0 ] || echo ', ')" "$slot"
  done
  printf ']}]}\n'
} >"$work/sessions.json"
parallel=(--parallel "$cores" --resource-spec-file "$work/sessions.json")

status=0
ctest --test-dir "$root/build" "${parallel[@]}" --output-on-failure --timeout 300 "$@" || status=$?
if [ "$sanitize" != 0 ]; then
  echo "The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer:"
  # Leaks are checked at every exit. sanitize/lsan.supp names the libraries whose own memory is
  # not reported; recording two frames per allocation (the allocator and its caller) keeps those
  # lines from matching an allocation of ours that a library merely called (raise
  # malloc_context_size to read deeper stacks). Chromium inside the web engine frees objects
  # through a base class of another size, which the new/delete size check would stop at. The
  # runtime's __tls_get_addr interceptor (GCC 12) takes a thread's block of dynamic TLS that happens
  # to start 16 bytes into a page for an old glibc's, and reads a bogus range from the two words
  # before it: LeakSanitizer's tracer then crashed in about one program exit in thirty. Without
  # the interceptor those blocks, reached from the thread's own TLS, are scanned as the heap
  # chunks they are.
  export ASAN_OPTIONS=detect_leaks=1:malloc_context_size=2:new_delete_type_mismatch=0:check_initialization_order=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$root/sanitize/lsan.supp"
  if ! ctest --test-dir "$root/build-sanitize" "${parallel[@]}" --output-on-failure --timeout 600 "$@"; then
    # LeakSanitizer's own tracer, which stops the threads for the leak check at exit, may still
    # crash for a cause other than the one switched off above: no finding about the program. It
    # may crash in a test or in the program that a test starts, whose exit code the test then
    # finds wrong. When every failed test met that crash and no sanitizer finding, the failed
    # tests run once more.
    if python3 "$root/scripts/tracer_only.py" "$root/build-sanitize/Testing/Temporary"; then
      echo "LeakSanitizer's tracer crashed at an exit; the failed tests once more:"
      ctest --test-dir "$root/build-sanitize" "${parallel[@]}" --output-on-failure --timeout 600 --rerun-failed || status=$?
    else
      status=1
    fi
  fi
fi
exit "$status"
