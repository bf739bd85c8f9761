#!/usr/bin/env bash
# Builds a sample project against a small whois server on loopback (no internet), then
# photographs the main window in each working mode into docs/: a 1400x900 virtual display with
# a window manager (scripts/window-session.sh), the window filling it, driven by its keys.
#
#   bash scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/quintor-cli
work=$(mktemp -d)
session=(bash "$root/scripts/window-session.sh")
trap '"${session[@]}" stop >/dev/null 2>&1 || true; kill "${server_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The CLI and the window share the session's settings and data folders.
export QUINTOR_SESSION_DIR=$work/session
export QUINTOR_BIN=$build/bin/quintor
export QUINTOR_SESSION_DISPLAY=${QUINTOR_SESSION_DISPLAY:-:58}
export QUINTOR_SESSION_SIZE=1400x900
unset QUINTOR_CONFIG_HOME
export XDG_CONFIG_HOME=$QUINTOR_SESSION_DIR/config
export QUINTOR_DATA_HOME=$QUINTOR_SESSION_DIR/data
mkdir -p "$XDG_CONFIG_HOME" "$QUINTOR_DATA_HOME"

# A whois server that knows a handful of registered names; every other name is free.
port_file=$work/port
python3 "$root/scripts/sample-whois-server.py" "$port_file" &
server_pid=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")

# whois only: the bundled RDAP bootstrap would send com and net to their registries.
for tld in com net; do
    "$cli" whois-config set-tld "$tld" 127.0.0.1 >/dev/null
    "$cli" whois-config set-protocol "$tld" whois >/dev/null
done
"$cli" whois-config set 127.0.0.1 Port "$port" >/dev/null
"$cli" whois-config set 127.0.0.1 "Search Token" "No match for" >/dev/null
"$cli" whois-config set 127.0.0.1 "Interval (secs)" 0 >/dev/null
"$cli" whois-config set 127.0.0.1 "Max Connections" 4 >/dev/null

project="Sample Portfolio"
"$cli" project new "$project" >/dev/null
printf '%s\n' harborlight.com harborlight.net tidewater-shop.com saltmarsh.com saltmarsh-tours.com bluekeel.com \
    >"$work/portfolio.txt"
"$cli" project import "$project" "$work/portfolio.txt" >/dev/null
"$cli" lookup --project "$project" --all >/dev/null
"$cli" check harborlight saltmarsh bluekeel-studio tidewater --tld com,net --full-whois --project "$project" >/dev/null
# Keyword lists for the Keywords mode: a few seeds, multiplied with the toolkit.
"$cli" keywords --project "$project" add A harbor light salt marsh blue keel tide water coast dune >/dev/null
"$cli" keywords --project "$project" append A shop tours --at end --multiply >/dev/null
"$cli" keywords --project "$project" sort A >/dev/null
"$cli" keywords --project "$project" add B boat sail anchor compass lighthouse >/dev/null

file="$QUINTOR_DATA_HOME/$project/$project.qtr5"
"${session[@]}" start "$file" >/dev/null
export DISPLAY=$QUINTOR_SESSION_DISPLAY
eval "$("${session[@]}" fill)"
mkdir -p "$root/docs"
# 4 bits per channel still tells the pale row colours apart and leaves few colours: small files.
picture() {
    sleep 1
    "${session[@]}" shot "$work/shot.png"
    convert "$work/shot.png" -posterize 16 -colors 256 "PNG8:$root/docs/$1"
    echo "$root/docs/$1"
}
# The list of each mode takes the keys: the second row selected shows its whois below.
xdotool key Down Down
picture main-window-domain-manager.png
xdotool key ctrl+Next Down Down Down
picture main-window-domain-finder.png
xdotool key ctrl+Next
picture main-window-keywords.png
