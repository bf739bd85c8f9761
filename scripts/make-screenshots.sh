#!/usr/bin/env bash
# Builds a sample project against a small whois server on loopback (no internet), then
# photographs the main window in each working mode under Xvfb into docs/.
#
#   bash scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/quintor-cli
shots=$build/bin/quintor-screenshots
work=$(mktemp -d)
trap 'kill "${server_pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

export QUINTOR_CONFIG_HOME=$work/config
export QUINTOR_DATA_HOME=$work/data
mkdir -p "$QUINTOR_CONFIG_HOME" "$QUINTOR_DATA_HOME"

# A whois server that knows a handful of registered names; every other name is free.
port_file=$work/port
python3 - "$port_file" <<'PY' &
import socketserver, sys, datetime
registered = {
    "harborlight.com": ("Example Registrar, LLC", "2011-03-14", "2027-03-14", "2026-02-01"),
    "harborlight.net": ("Sample Names Inc.", "2015-07-02", "2027-01-09", "2025-12-20"),
    "tidewater-shop.com": ("Example Registrar, LLC", "2019-11-30", "2026-12-28", "2025-11-30"),
    "saltmarsh.com": ("Demo Domains Ltd", "2004-05-21", "2031-05-21", "2024-05-22"),
    "saltmarsh-tours.com": ("Demo Domains Ltd", "2022-06-01", "2027-06-01", "2026-06-02"),
    "bluekeel.com": ("Sample Names Inc.", "2009-09-09", "2027-09-09", "2025-09-10"),
}
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        name = self.rfile.readline().decode("utf-8", "replace").strip().lower()
        if name in registered:
            reg, created, expires, updated = registered[name]
            text = (f"   Domain Name: {name.upper()}\r\n   Registrar: {reg}\r\n"
                    f"   Updated Date: {updated}T00:00:00Z\r\n   Creation Date: {created}T00:00:00Z\r\n"
                    f"   Registry Expiry Date: {expires}T00:00:00Z\r\n"
                    f"   Name Server: NS1.{name.split('.')[0].upper()}-DNS.NET\r\n"
                    f"   Name Server: NS2.{name.split('.')[0].upper()}-DNS.NET\r\n"
                    "   Domain Status: clientTransferProhibited\r\n")
        else:
            text = f'No match for "{name.upper()}".\r\n'
        self.wfile.write(text.encode())
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
with Server(("127.0.0.1", 0), Handler) as server:
    open(sys.argv[1], "w").write(str(server.server_address[1]))
    server.serve_forever()
PY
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
xvfb-run -a -s '-screen 0 1280x800x24' "$shots" "$file" "$work/shots"
mkdir -p "$root/docs"
for png in "$work"/shots/*.png; do
    cp "$png" "$root/docs/$(basename "$png")"
done
ls -l "$root"/docs/*.png
