#!/usr/bin/env python3
"""How many TLDs the program knows where to ask, offline and in a fresh profile.

  python3 bench/tld_coverage.py [--cli build/bin/quintor-cli] SNAPSHOT

SNAPSHOT is what scripts/make-tld-table.py reads (the whoisserver-world package, its .tgz or
whoisservers.json). For every TLD the snapshot gives a public service (a whois host or an RDAP
server), asks `quintor-cli server x.TLD` and `quintor-cli rdap-bootstrap url x.TLD` and counts
the TLDs for which either names a service. Also times the start-up of `server` with the table.
"""
import argparse, importlib.util, os, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("maketable", os.path.join(here, "..", "scripts", "make-tld-table.py"))
maketable = importlib.util.module_from_spec(spec)
spec.loader.exec_module(maketable)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/bin/quintor-cli")
    ap.add_argument("snapshot")
    a = ap.parse_args()
    served = sorted({r["tld"].lower() for r in maketable.records_from(a.snapshot)
                     if (r.get("whoisServer") or r.get("rdapServers"))})
    env = dict(os.environ, QUINTOR_CONFIG_HOME=tempfile.mkdtemp(prefix="tldcov-"), TZ="UTC")
    known, missing = 0, []
    must = "com net org io ai co dev app xyz me tv info biz de uk cn nl ru br au fr it ca eu jp in es ch pl us".split()
    t0 = time.time()
    for tld in served:
        name = "x." + tld
        server = subprocess.run([a.cli, "server", name], capture_output=True, text=True, env=env).stdout
        host = server.splitlines()[0].split(": ", 1)[1] if server.startswith("server: ") else ""
        ok = bool(host) and host != "unknown"
        if not ok:
            url = subprocess.run([a.cli, "rdap-bootstrap", "url", name], capture_output=True, text=True, env=env).stdout.strip()
            ok = url.startswith("http")
        known += ok
        if not ok:
            missing.append(tld)
    elapsed = time.time() - t0
    extra = []
    for name in ["x.com.br", "x.co.jp", "x.com.au", "x.org.uk", "x.ac.nz"] + ["x." + t for t in must]:
        server = subprocess.run([a.cli, "server", name], capture_output=True, text=True, env=env).stdout
        if "server: unknown" in server or not server:
            url = subprocess.run([a.cli, "rdap-bootstrap", "url", name], capture_output=True, text=True, env=env).stdout
            if not url.startswith("http"):
                extra.append(name)
    runs = []
    for _ in range(20):
        t = time.perf_counter()
        subprocess.run([a.cli, "server", "x.io"], capture_output=True, env=env)
        runs.append(time.perf_counter() - t)
    runs.sort()
    print("TLDs with a public service: %d; known offline: %d (%.1f %%)" % (len(served), known, 100.0 * known / len(served)))
    if missing:
        print("not known: " + " ".join(missing[:40]) + (" ..." if len(missing) > 40 else ""))
    print("Popular set and second-level names without a service: %s" % (" ".join(extra) or "none"))
    print("quintor-cli server x.io, whole process (start-up with the full table): median %.0f ms, best %.0f ms"
          % (1000 * runs[len(runs) // 2], 1000 * runs[0]))
    print("(%d lookups of the table in %.1f s)" % (len(served), elapsed))


if __name__ == "__main__":
    main()
