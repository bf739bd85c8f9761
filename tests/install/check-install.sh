#!/usr/bin/env bash
# Checks of the installed program and of its Debian package, one check per call:
#
#   check-install.sh install BUILD PREFIX         cmake --install BUILD into a fresh PREFIX
#   check-install.sh layout PREFIX ID SIZES       exactly the expected files, programs that run
#   check-install.sh icons PREFIX ID SIZES        the rendered icons are PNGs of their size
#   check-install.sh desktop PREFIX ID            the menu entry validates and points at real files
#   check-install.sh appstream PREFIX ID          the AppStream data validates against the tree
#   check-install.sh man PREFIX                   the man pages render without warnings
#   check-install.sh completion PREFIX            bash completes commands, options and values
#   check-install.sh deb BUILD ID SIZES           cpack -G DEB: control fields, contents, lintian
#   check-install.sh clean PREFIX
#
# SIZES is a comma-separated list of icon sizes, or "none" when rsvg-convert was not found.
# A missing checking tool skips the check (status 77) with the package to install, but fails
# it under CI=true, where scripts/install-deps.sh has installed every one of them.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need_tool() {
    command -v "$1" >/dev/null 2>&1 && return 0
    if [ "${CI:-}" = "true" ]; then
        fail "$1 is missing (package $2); CI must have it"
    fi
    echo "SKIPPED: $1 is not installed (package $2; bash scripts/install-deps.sh installs it)"
    exit 77
}

sizes_of() {
    [ "$1" = "none" ] && return 0
    tr ',' ' ' <<<"$1"
}

# The commands of quintor-cli's help, one "COMMAND [SUBCOMMAND|...]" per line.
help_commands() {
    local help
    help=$("$1" --help)
    # An entry's synopsis ends where two blanks start its description.
    awk '/^Commands:/ { on = 1; next } /^[^ ]/ { on = 0 }
        on && /^  [a-z]/ { term = substr($0, 3); sub(/  .*/, "", term); n = split(term, w, " ")
                           if (n > 1 && w[2] ~ /^[a-z][a-z0-9|-]*$/) print w[1], w[2]; else print w[1] }' <<<"$help"
}

check_install() {
    local build=$1 prefix=$2 manifest=$1/install_manifest.txt
    rm -rf "$prefix"
    # An install rewrites the build's list of installed files, which a real install's
    # removal reads: it is put back afterwards.
    [ -f "$manifest" ] && cp -p "$manifest" "$prefix.manifest"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    if [ -f "$prefix.manifest" ]; then mv "$prefix.manifest" "$manifest"; else rm -f "$manifest"; fi
}

check_layout() {
    local prefix=$1 id=$2 sizes=$3 expected actual size program help
    expected=$(
        {
            printf '%s\n' bin/quintor bin/quintor-cli \
                "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
                "share/icons/hicolor/scalable/apps/$id.svg" \
                share/man/man1/quintor.1.gz share/man/man1/quintor-cli.1.gz \
                share/bash-completion/completions/quintor-cli \
                share/doc/quintor/copyright share/doc/quintor/changelog.gz
            for size in $(sizes_of "$sizes"); do
                echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
            done
        } | sort
    )
    actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
    if [ "$expected" != "$actual" ]; then
        diff <(echo "$expected") <(echo "$actual") >&2 || true
        fail "the installed files differ from the expected ones (< missing, > unexpected)"
    fi
    for program in quintor quintor-cli; do
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    done
    local help
    help=$("$prefix/bin/quintor-cli" --help) || fail "the installed quintor-cli does not run"
    grep -q '^Usage: quintor-cli' <<<"$help" || fail "the installed quintor-cli prints no usage"
    if [ "$sizes" = "none" ]; then
        [ "${CI:-}" = "true" ] && fail "the icons were not rendered (rsvg-convert, package librsvg2-bin)"
        echo "SKIPPED: PNG icons (rsvg-convert was not found when the build was configured)"
        exit 77
    fi
    return 0
}

check_icons() {
    local prefix=$1 id=$2 sizes=$3 png header width height
    if [ "$sizes" = "none" ]; then
        [ "${CI:-}" = "true" ] && fail "the icons were not rendered (rsvg-convert, package librsvg2-bin)"
        echo "SKIPPED: rsvg-convert was not found when the build was configured"
        exit 77
    fi
    for size in $(sizes_of "$sizes"); do
        png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
        header=$(od -An -tx1 -N8 "$png" | tr -d ' \n')
        [ "$header" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
        # The IHDR chunk holds the width and the height as big-endian 32-bit numbers.
        read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
        [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
}

check_desktop() {
    local prefix=$1 id=$2 file output program icon
    need_tool desktop-file-validate desktop-file-utils
    file="$prefix/share/applications/$id.desktop"
    output=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate: $output"
    if grep -Eiq 'error|warning' <<<"$output"; then
        fail "desktop-file-validate: $output"
    fi
    for key in Exec TryExec; do
        program=$(sed -n "s/^$key=\([^ ]*\).*/\1/p" "$file")
        [ -n "$program" ] || fail "$key is missing"
        [ -x "$prefix/bin/$program" ] || fail "$key names '$program', which is not installed"
    done
    icon=$(sed -n 's/^Icon=//p' "$file")
    compgen -G "$prefix/share/icons/hicolor/*/apps/$icon.*" >/dev/null || fail "the icon '$icon' is not installed"
}

check_appstream() {
    local prefix=$1 id=$2 output
    need_tool appstreamcli appstream
    output=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) ||
        fail "appstreamcli validate: $output"
    # The tree check also ties the data to the installed desktop file and icon.
    output=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $output"
}

check_man() {
    local prefix=$1 page file errors source command sub
    need_tool man man-db
    for page in quintor quintor-cli; do
        file="$prefix/share/man/man1/$page.1.gz"
        gzip -t "$file" || fail "$file is not a good gzip file"
        errors=$(MANWIDTH=100 man --warnings -l "$file" 2>&1 >/dev/null)
        [ -z "$errors" ] || fail "man reports for $page.1: $errors"
        MANWIDTH=100 man -l "$file" 2>/dev/null | grep -q '^SYNOPSIS' || fail "$page.1 has no SYNOPSIS"
    done
    # Every command of the help is in the page made from it.
    source=$(zcat "$prefix/share/man/man1/quintor-cli.1.gz" | sed 's/\\-/-/g')
    while read -r command sub; do
        grep -q -- "^\.B $command${sub:+ $sub}" <<<"$source" || fail "quintor-cli.1 lacks '$command $sub'"
    done < <(help_commands "$prefix/bin/quintor-cli")
}

check_completion() {
    local prefix=$1 work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    mkdir "$work/folder"
    touch "$work/answer.txt" "$work/with blank.txt"
    help_commands "$prefix/bin/quintor-cli" >"$work/commands"
    (cd "$work" && bash --norc --noprofile -s) <<EOF || fail "see above"
set -u
source "$prefix/share/bash-completion/completions/quintor-cli"
complete -p quintor-cli | grep -q _quintor_cli || { echo "FAIL: nothing completes quintor-cli" >&2; exit 1; }
offers() {
    local want=\$1; shift
    COMP_WORDS=(quintor-cli "\$@"); COMP_CWORD=\$#
    _quintor_cli
    printf '%s\n' "\${COMPREPLY[@]}" | grep -qxF -- "\$want" && return 0
    echo "FAIL: 'quintor-cli \$*<TAB>' does not offer '\$want' but: \${COMPREPLY[*]}" >&2
    exit 1
}
offers_not() {
    local unwanted=\$1; shift
    COMP_WORDS=(quintor-cli "\$@"); COMP_CWORD=\$#
    _quintor_cli
    printf '%s\n' "\${COMPREPLY[@]}" | grep -qxF -- "\$unwanted" || return 0
    echo "FAIL: 'quintor-cli \$*<TAB>' offers '\$unwanted'" >&2
    exit 1
}
while read -r command sub; do
    offers "\$command" "\${command:0:3}"
    for word in \${sub//|/ }; do
        offers "\$word" "\$command" ""
    done
done <commands
offers project --verbose pro
offers project --data folder pro
offers --verbose --v
offers folder --config ""
offers_not answer.txt --config ""
offers answer.txt check --file ""
offers "with blank.txt" check --file wi
offers --project lookup --
offers --all lookup --project P --
offers_not --all check --
EOF
}

check_deb() {
    local build=$1 id=$2 sizes=$3 work deb field depends contents program package
    need_tool cpack cmake
    need_tool dpkg-shlibdeps dpkg-dev
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    (cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
    deb=$(compgen -G "$work/quintor_*_*.deb") || fail "cpack made no quintor_VERSION_ARCH.deb"
    [ "$(dpkg-deb -f "$deb" Package)" = quintor ] || fail "the package is not named quintor"
    for field in Version Architecture Maintainer Section Priority Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the control field $field is empty"
    done
    # dpkg-shlibdeps found the libraries the two programs link.
    depends=$(dpkg-deb -f "$deb" Depends)
    for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 qt6-qpa-plugins; do
        grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
    done
    contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
    if grep -v '^\./usr/' <<<"$contents" | grep -q .; then
        fail "files outside /usr: $(grep -v '^\./usr/' <<<"$contents" | tr '\n' ' ')"
    fi
    mkdir "$work/root"
    dpkg-deb -x "$deb" "$work/root"
    check_layout "$work/root/usr" "$id" "$sizes" >/dev/null
    for program in quintor quintor-cli; do
        if readelf -S "$work/root/usr/bin/$program" | grep -q '\.debug_info'; then
            fail "usr/bin/$program is not stripped"
        fi
    done
    if command -v lintian >/dev/null 2>&1; then
        local lint_status=0
        lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lint_status=$?
        grep -v 'running with root privileges' "$work/lintian.log" || true
        [ "$lint_status" -eq 0 ] || fail "lintian found errors or warnings"
    else
        echo "lintian is not installed: the package was not linted"
    fi
}

mode=${1:-}
shift || true
case "$mode" in
    install) check_install "$@" ;;
    layout) check_layout "$@" ;;
    icons) check_icons "$@" ;;
    desktop) check_desktop "$@" ;;
    appstream) check_appstream "$@" ;;
    man) check_man "$@" ;;
    completion) check_completion "$@" ;;
    deb) check_deb "$@" ;;
    clean) rm -rf "$1" ;;
    *) fail "unknown check '$mode'" ;;
esac
echo "PASS: $mode"
