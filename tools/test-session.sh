# shellcheck shell=bash
# Sourced by ./test, bench/run, ./run and tools/stress-test.
# start_virtual_display starts Xvfb on a free display number and exports
# DISPLAY; stop_virtual_display ends it.

start_virtual_display() {
    local number _
    number=$(mktemp)
    # Xvfb picks a free display number itself and writes it out once it
    # listens, so that suites started side by side never share a display.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    VIRTUAL_DISPLAY_PID=$!
    for _ in $(seq 100); do
        if [ -s "$number" ]; then
            DISPLAY=":$(tr -dc '0-9' <"$number")"
            export DISPLAY
            rm -f "$number"
            xdpyinfo >/dev/null 2>&1 && return 0
            break
        fi
        kill -0 "$VIRTUAL_DISPLAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number"
    kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
    echo "could not start a virtual display" >&2
    return 1
}

stop_virtual_display() {
    if [ -n "${VIRTUAL_DISPLAY_PID:-}" ]; then
        kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
        wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
        VIRTUAL_DISPLAY_PID=
    fi
}

# start_test_session: a throwaway Wine prefix for the tests (exported as
# MARQUELL_TEST_PREFIX) on a virtual display, with one wineserver kept up
# for the whole session, which saves a second on every Wine start.
# With --keep-display, a working display that is already there is used.
# stop_test_session ends all of it; the caller traps it on EXIT.
# shellcheck disable=SC2120  # the option is for bench/run alone
start_test_session() {
    TEST_SESSION_DIR=$(mktemp -d)
    export MARQUELL_TEST_PREFIX=$TEST_SESSION_DIR/prefix
    if [ "${1:-}" != --keep-display ] || [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
        start_virtual_display
    fi
    "$(dirname "${BASH_SOURCE[0]}")/wine-test-prefix" "$MARQUELL_TEST_PREFIX"
    WINEPREFIX=$MARQUELL_TEST_PREFIX wineserver -p
}

stop_test_session() {
    if [ -n "${MARQUELL_TEST_PREFIX:-}" ]; then
        # Its Wine ends before its prefix goes: the server first, then
        # every program of Wine's there with it.
        WINEPREFIX=$MARQUELL_TEST_PREFIX wineserver -k 2>/dev/null || true
        WINEPREFIX=$MARQUELL_TEST_PREFIX timeout 60 wineserver -w 2>/dev/null || true
    fi
    stop_virtual_display
    [ -n "${TEST_SESSION_DIR:-}" ] && rm -rf "$TEST_SESSION_DIR"
    return 0
}

# run_every_suite ZIP: both builds' CTest suites, each in a session of its
# own (its own prefix and virtual display), and the Linux launcher's tests
# (pytest, Debian's, its cases side by side in workers of their own) with the
# launcher of the release ZIP, on a display of their own: all three side by
# side, run from the checkout's top. Prints each suite's output and time;
# runs them all, and fails when any of them failed.
run_every_suite() {
    local zip=$1 suites_scratch workers suite pids=() status=0 outcome
    # Its Wine prefixes are large: they go with the scratch folder.
    suites_scratch=$(mktemp -d)
    workers=$(nproc)
    [ "$workers" -gt 8 ] && workers=8
    for suite in x64 x86 launcher; do
        (
            begun=$SECONDS
            if [ "$suite" = launcher ]; then
                trap stop_virtual_display EXIT
                start_virtual_display
                /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$workers" --basetemp="$suites_scratch/pytest" \
                    tests/launcher --release-zip "$zip" --probe build/x86/launcher_probe.exe
            else
                trap stop_test_session EXIT
                start_test_session
                ctest --preset "$suite"
            fi >"$suites_scratch/$suite.log" 2>&1 && outcome=passed || outcome=FAILED
            echo "$outcome in $((SECONDS - begun)) s" >"$suites_scratch/$suite.end"
        ) &
        pids+=($!)
    done
    wait "${pids[@]}" || true
    for suite in x64 x86 launcher; do
        case $suite in
        launcher) echo "== tests of the Linux launcher, from $(basename "$zip")" ;;
        *) echo "== tests of the $suite build" ;;
        esac
        cat "$suites_scratch/$suite.log"
        read -r outcome <"$suites_scratch/$suite.end" || outcome="FAILED (it did not end)"
        echo "== $suite: $outcome"
        case $outcome in passed*) ;; *) status=1 ;; esac
    done
    rm -rf "$suites_scratch"
    return "$status"
}
