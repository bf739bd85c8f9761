#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quintor need.
# Idempotent: only packages that are not installed yet are fetched.
# "install-deps.sh fuzz" also installs clang and libFuzzer for the fuzz harnesses, and
# "install-deps.sh window" a window manager and xdotool for scripts/window-session.sh; nothing
# else needs them.
set -euo pipefail

PACKAGES=(
    # build
    cmake ninja-build g++ make pkg-config qt6-base-dev libcurl4-openssl-dev
    libbenchmark-dev qtkeychain-qt6-dev libsqlite3-dev python3 libpsl-dev publicsuffix
    # install data (icons rendered from the SVG) and the .deb (dpkg-shlibdeps)
    librsvg2-bin dpkg-dev
    # checks of the installed files and the package
    desktop-file-utils appstream man-db lintian
    # desktop tests and screenshots
    xvfb xauth x11-utils x11-apps imagemagick
    # test servers
    nginx dnsmasq-base python3-aiosmtpd openssl
    # readers the export tests check their files with
    libxml2-utils
    # keyring
    dbus gnome-keyring libsecret-tools
)

FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# A desktop session to try the window in (scripts/window-session.sh).
WINDOW_PACKAGES=(openbox xdotool x11-utils imagemagick)

for group in "$@"; do
    case "$group" in
        fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
        window) PACKAGES+=("${WINDOW_PACKAGES[@]}") ;;
        *) echo "install-deps.sh: unknown package group '$group' (known: fuzz, window)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
