#!/usr/bin/env bash
# A desktop session for trying the program by hand or from a script: a virtual X display
# with a window manager, fresh settings and data folders, and the program started in it.
#
#   scripts/window-session.sh start [ARGS...]   start the display, the window manager and quintor
#   scripts/window-session.sh restart [ARGS...] end quintor (as closing its window does) and start it again
#   scripts/window-session.sh fill              the window over the whole display (under the title
#                                               bar); prints its client area as X= Y= WIDTH= HEIGHT=
#   scripts/window-session.sh shot FILE.png     screenshot of the whole display
#   scripts/window-session.sh title             the active window's title
#   scripts/window-session.sh stop              end everything and remove the session's folders
#
# Between the calls, drive the window with xdotool (DISPLAY is printed by "start"):
#   DISPLAY=:57 xdotool mousemove 588 240 click 1
#   DISPLAY=:57 xdotool key alt+F4
# The CLI works on the same settings and data when given the printed environment.
#
# Needs Xvfb, openbox, xdotool, xwininfo and imagemagick's import (installed on request:
# scripts/install-deps.sh window). Nothing touches your own profile.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
bin="${QUINTOR_BIN:-$here/build/bin/quintor}"
state="${QUINTOR_SESSION_DIR:-${TMPDIR:-/tmp}/quintor-window-session}"
display="${QUINTOR_SESSION_DISPLAY:-:57}"
size="${QUINTOR_SESSION_SIZE:-1400x900}"

session_env() {
    export DISPLAY="$display"
    export XDG_CONFIG_HOME="$state/config"
    export QUINTOR_DATA_HOME="$state/data"
    export XDG_RUNTIME_DIR="$state/runtime"
}

start_program() {
    session_env
    "$bin" "$@" >>"$state/quintor.log" 2>&1 &
    echo $! >"$state/quintor.pid"
    # Wait for its window rather than for a fixed time.
    for _ in $(seq 1 100); do
        if xdotool search --pid "$(cat "$state/quintor.pid")" --onlyvisible >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "quintor did not show a window; see $state/quintor.log" >&2
    return 1
}

end_program() {
    session_env
    [ -f "$state/quintor.pid" ] || return 0
    local pid
    pid="$(cat "$state/quintor.pid")"
    if kill -0 "$pid" 2>/dev/null; then
        # Closing the window asks what a user would be asked; SIGTERM is the fallback.
        xdotool search --pid "$pid" --onlyvisible windowactivate --sync key alt+F4 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$state/quintor.pid"
}

case "${1:-}" in
start)
    shift
    mkdir -p "$state/config" "$state/data" "$state/runtime"
    chmod 700 "$state/runtime"
    session_env
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >"$state/openbox.log" 2>&1 &
    echo $! >"$state/openbox.pid"
    sleep 0.5
    start_program "$@"
    echo "DISPLAY=$display XDG_CONFIG_HOME=$state/config QUINTOR_DATA_HOME=$state/data"
    ;;
restart)
    shift
    end_program
    start_program "$@"
    ;;
fill)
    session_env
    win=$(xdotool search --pid "$(cat "$state/quintor.pid")" --onlyvisible | tail -1)
    xdotool windowactivate --sync "$win" windowmove --sync "$win" 0 0
    top=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
    screen_w=${size%x*}
    screen_h=${size#*x}
    xdotool windowsize --sync "$win" "$screen_w" $((screen_h - top))
    sleep 0.5
    xwininfo -id "$win" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {printf "X=%s Y=%s WIDTH=%s HEIGHT=%s\n", x, y, w, h}'
    ;;
shot)
    session_env
    import -window root "${2:?file name}"
    ;;
title)
    session_env
    xdotool getactivewindow getwindowname
    ;;
stop)
    end_program
    for p in openbox xvfb; do
        [ -f "$state/$p.pid" ] && kill "$(cat "$state/$p.pid")" 2>/dev/null || true
    done
    rm -rf "$state"
    ;;
*)
    sed -n '2,19p' "$0"
    exit 2
    ;;
esac
