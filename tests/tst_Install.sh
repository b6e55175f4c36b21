#!/usr/bin/env bash
# Checks of what the program installs, run by CTest (install.cmake):
#   tst_Install.sh desktop-entry FILE
#   tst_Install.sh metainfo FILE VERSION
#   tst_Install.sh manpage PAGE EXECUTABLE
#   tst_Install.sh install BUILD_DIR VERSION PRIVATE_LIBDIR
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Width and height of a PNG file, from its header.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}

check_desktop_entry() {
    local file=$1 output rest
    # Debian 12's desktop-file-validate (0.26) knows Desktop Entry versions up to 1.4, not
    # 1.5's SingleMainWindow: that one complaint is the validator's age, any other fails.
    output=$(desktop-file-validate "$file" 2>&1) || true
    rest=$(grep -v -F 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$output" || true)
    [ -z "$rest" ] || fail "desktop-file-validate: $rest"
    grep -qx 'SingleMainWindow=true' "$file" || fail "no SingleMainWindow=true"
    grep -qx 'Exec=orvane-tallivue --check-now' "$file" || fail "no Check usage now action"
    echo "desktop entry valid: $file"
}

check_metainfo() {
    local file=$1 version=$2 newest
    appstreamcli validate --no-net --strict "$file" || fail "appstreamcli validate"
    # The newest release, listed first, is the one being built.
    newest=$(grep -o -m1 '<release version="[^"]*"' "$file" | cut -d'"' -f2)
    [ "$newest" = "$version" ] || fail "the newest release in $file is $newest, the build is $version"
    echo "metainfo valid: $file"
}

check_manpage() {
    local page=$1 executable=$2 warnings option missing=()
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || fail "groff: $warnings"
    # Every option that --help lists has its paragraph (the page writes a hyphen as \-).
    while read -r option; do
        grep -qF -- "${option//-/\\-}" "$page" || missing+=("$option")
    done < <("$executable" --help | grep -oE -- '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+')
    [ ${#missing[@]} -eq 0 ] || fail "not in the manual page: ${missing[*]}"
    echo "manual page valid: $page"
}

check_install() {
    local build=$1 version=$2 libdir=$3 output file size
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    cmake --install "$build" --prefix "$prefix" >/dev/null

    for file in bin/orvane-tallivue "$libdir/orvane-browser.so" \
        "$libdir/liborvane-browserapi.so" share/applications/net.orvane.Tallivue.desktop \
        share/metainfo/net.orvane.Tallivue.metainfo.xml share/man/man1/orvane-tallivue.1.gz \
        share/icons/hicolor/scalable/apps/net.orvane.Tallivue.svg; do
        [ -f "$prefix/$file" ] || fail "not installed: $file"
    done
    for size in 16 22 24 32 48 64 128 256; do
        file="$prefix/share/icons/hicolor/${size}x${size}/apps/net.orvane.Tallivue.png"
        [ -f "$file" ] || fail "not installed: $file"
        [ "$(png_size "$file")" = "${size}x${size}" ] || fail "$file is $(png_size "$file")"
    done
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

    # The executable finds its library in the private folder through its RPATH, not the build tree's.
    output=$(ldd "$prefix/bin/orvane-tallivue" | awk '/liborvane-browserapi/ { print $3 }')
    [ "$(realpath -e "$output")" = "$prefix/$libdir/liborvane-browserapi.so" ] ||
        fail "liborvane-browserapi.so found at '$output'"

    output=$("$prefix/bin/orvane-tallivue" --version)
    [ "$output" = "$version" ] || fail "--version printed '$output', not $version"

    # A check of the demo portal with the installed browser plugin...
    output=$("$prefix/bin/orvane-tallivue" --demo --check 2>&1) || fail "--demo --check: $output"
    [[ "$output" == *"Total Used Bandwidth"* ]] || fail "--demo --check printed: $output"
    # ...which is the one it uses: without it the check cannot start the browser.
    mv "$prefix/$libdir/orvane-browser.so" "$prefix/moved.so"
    if output=$("$prefix/bin/orvane-tallivue" --demo --check 2>&1); then
        fail "a check ran without the installed plugin"
    fi
    [[ "$output" == *"$prefix/$libdir/orvane-browser.so: not found"* ]] ||
        fail "without the plugin: $output"
    echo "installed into $prefix: starts, prints $version, checks the demo portal"
}

case ${1:-} in
desktop-entry) check_desktop_entry "$2" ;;
metainfo) check_metainfo "$2" "$3" ;;
manpage) check_manpage "$2" "$3" ;;
install) check_install "$2" "$3" "$4" ;;
*) fail "unknown check: ${1:-}" ;;
esac
