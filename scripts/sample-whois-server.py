#!/usr/bin/env python3
"""A small whois server on loopback for the pictures and the tried-as-a-new-user round: it knows
a handful of registered names and answers "No match" for every other one.

    python3 scripts/sample-whois-server.py PORT_FILE

Listens on an ephemeral port of 127.0.0.1 and writes the port number to PORT_FILE.
"""
import socketserver
import sys

REGISTERED = {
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
        if name in REGISTERED:
            reg, created, expires, updated = REGISTERED[name]
            label = name.split(".")[0].upper()
            text = (f"   Domain Name: {name.upper()}\r\n   Registrar: {reg}\r\n"
                    f"   Updated Date: {updated}T00:00:00Z\r\n   Creation Date: {created}T00:00:00Z\r\n"
                    f"   Registry Expiry Date: {expires}T00:00:00Z\r\n"
                    f"   Name Server: NS1.{label}-DNS.NET\r\n"
                    f"   Name Server: NS2.{label}-DNS.NET\r\n"
                    "   Domain Status: clientTransferProhibited\r\n")
        else:
            text = f'No match for "{name.upper()}".\r\n'
        self.wfile.write(text.encode())


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


if __name__ == "__main__":
    with Server(("127.0.0.1", 0), Handler) as server:
        with open(sys.argv[1], "w") as f:
            f.write(str(server.server_address[1]))
        server.serve_forever()
