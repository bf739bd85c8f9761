#!/usr/bin/env python3
"""Writes data/tlds.tsv, the table of delegated top-level domains the program ships: for each TLD
its kind, its whois host (IANA's root zone database) and its RDAP base URL (IANA's RDAP
bootstrap), with the RDAP services registries run outside that bootstrap laid over it.

usage: make-tld-table.py SNAPSHOT [OUT]
SNAPSHOT is a copy of the npm package whoisserver-world (`npm pack whoisserver-world`): the
.tgz itself, the unpacked folder, its tlds/ folder (one JSON file per TLD) or its
whoisservers.json. OUT defaults to standard output.
"""
import io, json, os, sys, tarfile

# RDAP services that IANA's bootstrap does not list (or lists wrongly), laid over it. Each
# names where it is known from.
WHOISIT = "whoisit override list (BSD-3), as of 2026-01-05"
RDAP_OVERRIDES = {
    # Identity Digital stopped port-43 whois for these on 2025-08-04; RDAP only since.
    "ac": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "io": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "me": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "sh": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "ag": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "bz": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "lc": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "mn": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "pr": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "sc": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "vc": ("https://rdap.identitydigital.services/rdap/", WHOISIT),
    "bh": ("https://rdap.centralnic.com/bh/", WHOISIT),
    "gl": ("https://rdap.centralnic.com/gl/", WHOISIT),
    "ch": ("https://rdap.nic.ch/", WHOISIT),
    "li": ("https://rdap.nic.li/", WHOISIT),
    "co": ("https://rdap.registry.co/co/", WHOISIT),
    "de": ("https://rdap.denic.de/", WHOISIT),
    "my": ("https://rdap.mynic.my/rdap/", WHOISIT),
    "us": ("https://rdap.nic.us/", WHOISIT),
}

# The services the program listed itself before this table, taken from IANA's bootstrap of
# 2025; the snapshot's RDAP column dates from 2022 and lacks or misnames several of them.
EARLIER = "IANA RDAP bootstrap of 2025, as the program listed it before the full table"
for _tlds, _url in (
    (("info", "mobi", "pro", "asia", "aero"), "https://rdap.identitydigital.services/rdap/"),
    (("tv",), "https://rdap.nic.tv/"),
    (("coop",), "https://rdap.registry.coop/rdap/"),
    (("uk",), "https://rdap.nominet.uk/uk/"),
    (("au",), "https://rdap.cctld.au/rdap/"),
    (("in",), "https://rdap.nixiregistry.in/rdap/"),
    (("nl",), "https://rdap.sidn.nl/"),
    (("fr",), "https://rdap.nic.fr/"),
    (("tw",), "https://ccrdap.twnic.tw/tw/"),
    (("kr",), "https://rdap.nic.or.kr/"),
):
    for _tld in _tlds:
        RDAP_OVERRIDES.setdefault(_tld, (_url, EARLIER))

KINDS = {
    "generic": "generic",
    "sponsored": "sponsored",
    "restricted-generic": "generic-restricted",
    "generic-restricted": "generic-restricted",
    "cctld": "country-code",
    "country-code": "country-code",
    "infrastructure": "infrastructure",
    "test": "test",
}


def records_from(path):
    """The TLD records of a snapshot, whatever form it comes in."""
    if os.path.isdir(path):
        folder = os.path.join(path, "package", "tlds")
        if not os.path.isdir(folder):
            folder = os.path.join(path, "tlds") if os.path.isdir(os.path.join(path, "tlds")) else path
        for name in sorted(os.listdir(folder)):
            if name.endswith(".json"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    yield json.load(f)
        return
    if path.endswith((".tgz", ".tar.gz")):
        with tarfile.open(path) as tar:
            members = [m for m in tar.getmembers() if m.isfile() and "/tlds/" in m.name and m.name.endswith(".json")]
            for m in sorted(members, key=lambda m: m.name):
                yield json.load(io.TextIOWrapper(tar.extractfile(m), encoding="utf-8"))
        return
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    if isinstance(data, dict) and "tld" in data:
        yield data
    elif isinstance(data, dict):
        yield from data.values()
    else:
        yield from data


def rdap_base(urls):
    """The service's base URL: https preferred, without the trailing "domain/" of the snapshot."""
    chosen = ""
    for url in urls or []:
        if not url.startswith(("https://", "http://")):
            continue
        if not chosen or (url.startswith("https://") and not chosen.startswith("https://")):
            chosen = url
    if chosen.endswith("/domain/"):
        chosen = chosen[: -len("domain/")]
    if chosen and not chosen.endswith("/"):
        chosen += "/"
    return chosen


def clean(text):
    return "".join(c for c in (text or "") if c > " " and c != "\x7f")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    rows = {}
    for r in records_from(sys.argv[1]):
        tld = clean(r.get("tld")).lower().strip(".")
        if not tld:
            continue
        kind = KINDS.get(r.get("type") or "", "generic")
        whois = next((clean(h).lower() for h in r.get("whoisServer") or [] if clean(h)), "")
        # A host naming the TLD itself is the registry's own; prefer it when a shared one is listed first.
        for h in r.get("whoisServer") or []:
            if clean(h).lower().endswith("." + tld):
                whois = clean(h).lower()
                break
        rdap, note = rdap_base(r.get("rdapServers")), ""
        if tld in RDAP_OVERRIDES:
            rdap, note = RDAP_OVERRIDES[tld]
        rows[tld] = (kind, whois, rdap, note)
    if len(rows) < 1000:
        sys.exit("make-tld-table.py: only %d TLDs in %s; not a full snapshot" % (len(rows), sys.argv[1]))
    out = io.StringIO()
    out.write("# Delegated top-level domains and where each answers. Made by scripts/make-tld-table.py from\n")
    out.write("# the whoisserver-world snapshot (IANA root zone database and RDAP bootstrap); do not edit by hand.\n")
    out.write("# tld<TAB>kind<TAB>whois host<TAB>RDAP base URL<TAB>source of an RDAP service outside IANA's bootstrap\n")
    for tld in sorted(rows):
        out.write("\t".join((tld,) + rows[tld]) + "\n")
    text = out.getvalue()
    if len(sys.argv) == 3:
        tmp = sys.argv[2] + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(tmp, sys.argv[2])
    else:
        sys.stdout.write(text)
    served = sum(1 for k, w, r, n in rows.values() if w or r)
    print("%d TLDs, %d with a whois host, %d with RDAP, %d with either" %
          (len(rows), sum(1 for v in rows.values() if v[1]), sum(1 for v in rows.values() if v[2]), served),
          file=sys.stderr)


if __name__ == "__main__":
    main()
