#!/usr/bin/env bash
# Tries the program as a new user would: a virtual 1400x900 display with a window manager, the
# window driven by keyboard and mouse through xdotool, one round of finding names and keeping
# them: add names to the Domain Finder, check them, send the available ones to the portfolio,
# look them up there and save the project. Pictures of each step go to OUT_DIR; at the end the
# command line reads the saved project back and the round fails unless it holds exactly the
# names the sample whois server calls free.
#
#   bash scripts/try-as-new-user.sh [BUILD_DIR] [OUT_DIR]
#
# Needs Xvfb, openbox, xdotool, xwininfo and imagemagick (scripts/install-deps.sh window). Works on a
# throw-away profile and data folder, with a whois server on loopback: no internet.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$build/new-user}
cli=$build/bin/quintor-cli
work=$(mktemp -d)
mkdir -p "$out"

export QUINTOR_SESSION_DIR=$work/session
export QUINTOR_BIN=$build/bin/quintor
export QUINTOR_SESSION_DISPLAY=${QUINTOR_SESSION_DISPLAY:-:59}
export QUINTOR_SESSION_SIZE=1400x900
unset QUINTOR_CONFIG_HOME
export XDG_CONFIG_HOME=$QUINTOR_SESSION_DIR/config
export QUINTOR_DATA_HOME=$QUINTOR_SESSION_DIR/data
mkdir -p "$XDG_CONFIG_HOME" "$QUINTOR_DATA_HOME"
session=(bash "$root/scripts/window-session.sh")

cleanup() {
    "${session[@]}" stop >/dev/null 2>&1 || true
    kill "${server_pid:-0}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step() { printf '== %s\n' "$*"; }
shot() {
    sleep 0.7
    "${session[@]}" shot "$out/$1"
    printf '   picture: %s\n' "$out/$1"
}

# The whois server the TLDs point to; DNS is not asked (there is none without internet).
python3 "$root/scripts/sample-whois-server.py" "$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
for tld in com net; do
    "$cli" whois-config set-tld "$tld" 127.0.0.1 >/dev/null
    "$cli" whois-config set-protocol "$tld" whois >/dev/null
done
"$cli" whois-config set 127.0.0.1 Port "$(cat "$work/port")" >/dev/null
"$cli" whois-config set 127.0.0.1 "Search Token" "No match for" >/dev/null
"$cli" whois-config set 127.0.0.1 "Interval (secs)" 0 >/dev/null
"$cli" whois-config set 127.0.0.1 "Max Connections" 4 >/dev/null
"$cli" settings set Settings "Minimize Whois Lookups" 0 >/dev/null

step "first start"
"${session[@]}" start >/dev/null
export DISPLAY=$QUINTOR_SESSION_DISPLAY
win=$(xdotool search --pid "$(cat "$QUINTOR_SESSION_DIR/quintor.pid")" --onlyvisible | tail -1)
xdotool windowactivate --sync "$win"
shot new-user-1-first-start.png

step "maximise the window and choose the Domain Finder tab with the mouse"
eval "$("${session[@]}" fill)"
# The mode tabs share the row under the menu bar in thirds; the middle one is the finder.
tabs_y=$((Y + 37))
xdotool mousemove $((X + WIDTH / 2)) "$tabs_y" click 1
shot new-user-2-finder.png

step "add names (Ctrl+D), typed into the dialog, OK with Ctrl+Return"
xdotool key ctrl+d
sleep 1
for name in harborlight.com bluekeel-studio.com tidewater.net saltmarsh.com coastline-tours.com; do
    xdotool type --delay 20 "$name"
    xdotool key Return
done
shot new-user-3-add-names.png
xdotool key ctrl+Return
sleep 1
shot new-user-4-add-report.png
xdotool key Return
sleep 0.5

step "check every name (Ctrl+Shift+F5)"
xdotool windowactivate --sync "$win"
xdotool key ctrl+shift+F5
sleep 4
shot new-user-5-finder-checked.png

step "send the available names to the portfolio (Ctrl+Shift+M) and read the report"
xdotool key ctrl+shift+m
shot new-user-6-sent-to-portfolio.png
xdotool key Return
sleep 0.5

step "back to the Domain Manager with the mouse, look everything up (Ctrl+A, F5)"
xdotool windowactivate --sync "$win"
xdotool mousemove $((X + WIDTH / 6)) "$tabs_y" click 1
sleep 0.5
xdotool key ctrl+a F5
sleep 4
xdotool key Down
shot new-user-7-portfolio.png

step "save the project (Ctrl+S), named in the dialog"
xdotool key ctrl+s
sleep 1
xdotool type --delay 20 "Tried Out"
xdotool key Return
sleep 1
shot new-user-8-saved.png

step "quit (Ctrl+Q)"
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 "$(cat "$QUINTOR_SESSION_DIR/quintor.pid")" 2>/dev/null || break; sleep 0.1; done

step "the saved project, read back by the command line"
got=$("$cli" project export "Tried Out" --format txt 2>/dev/null | iconv -f UTF-16 -t UTF-8 | tr -d "\r" | sed "/^$/d" | sort)
want=$(printf '%s\n' bluekeel-studio.com coastline-tours.com tidewater.net)
printf '%s\n' "$got" | sed 's/^/   /'
if [ "$got" != "$want" ]; then
    echo "the portfolio does not hold the names found available" >&2
    exit 1
fi
echo "the round worked; pictures in $out"
