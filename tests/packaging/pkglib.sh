# Shared by the packaging tests: what an installation of the clock must hold, and the hardening
# checks read from a binary. Sourced after ../system/lib.sh, whose sys_pass and sys_fail report.

# pkg_expected_files PREFIX APP_ID SIZES...: every file an installation holds, one path a line,
# sorted, under PREFIX (no trailing slash).
pkg_expected_files() {
    local prefix=$1 id=$2 size
    shift 2
    {
        echo "$prefix/bin/orvanta"
        echo "$prefix/share/applications/$id.desktop"
        echo "$prefix/share/metainfo/$id.metainfo.xml"
        for size in "$@"; do echo "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"; done
        echo "$prefix/share/icons/hicolor/scalable/apps/$id.svg"
        echo "$prefix/share/man/man1/orvanta.1.gz"
        echo "$prefix/share/doc/orvanta/copyright"
        echo "$prefix/share/doc/orvanta/changelog.gz"
    } | LC_ALL=C sort
}

# pkg_compare_lists WHAT EXPECTED ACTUAL: reports missing and unexpected lines.
pkg_compare_lists() {
    local missing extra
    missing=$(LC_ALL=C comm -23 <(echo "$2") <(echo "$3"))
    extra=$(LC_ALL=C comm -13 <(echo "$2") <(echo "$3"))
    if [[ -z $missing && -z $extra ]]; then
        sys_pass "$1: exactly the expected files"
    else
        [[ -n $missing ]] && sys_fail "$1: missing: $(echo $missing)"
        [[ -n $extra ]] && sys_fail "$1: not expected: $(echo $extra)"
    fi
    return 0
}

# pkg_png_size FILE: "WIDTH HEIGHT" from the PNG header.
pkg_png_size() {
    [[ $(od -An -c -j1 -N3 "$1" | tr -d ' ') == PNG ]] || { echo "not a PNG"; return 0; }
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# pkg_desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
pkg_desktop_key() {
    awk -v key="$2" '/^\[/ { group = $0 } group == "[Desktop Entry]" && index($0, key "=") == 1 {
        print substr($0, length(key) + 2); exit }' "$1"
}

# pkg_check_hardening BINARY FORTIFY [BUILD_DIR]: the hardening Debian gives its own binaries, read
# from the binary itself; FORTIFY is 1 where the build applied _FORTIFY_SOURCE. A program may hold
# no call that _FORTIFY_SOURCE can check (lintian's hardening-no-fortify-functions); the compile
# flags of the program's targets in BUILD_DIR (not the tests' or the build tools') then show
# whether it was applied.
pkg_check_hardening() {
    local bin=$1 fortify=$2 build=${3:-} name
    name=$(basename "$bin")
    local header dynamic segments symbols
    header=$(readelf -hW "$bin")
    dynamic=$(readelf -dW "$bin")
    segments=$(readelf -lW "$bin")
    symbols=$(readelf --dyn-syms -W "$bin" | awk '$7 == "UND" { print $8 }')

    if grep -q 'Type: *DYN' <<<"$header" && grep -Eq 'FLAGS_1.*\bPIE\b' <<<"$dynamic"; then
        sys_pass "$name: position-independent executable"
    else
        sys_fail "$name: not a position-independent executable"
    fi
    if grep -q 'GNU_RELRO' <<<"$segments"; then
        sys_pass "$name: RELRO segment"
    else
        sys_fail "$name: no GNU_RELRO segment"
    fi
    # Full RELRO: with every symbol bound at start, the whole segment can be made read-only.
    if grep -Eq '\(FLAGS\) .*\bBIND_NOW\b' <<<"$dynamic" && grep -Eq 'FLAGS_1.*\bNOW\b' <<<"$dynamic"; then
        sys_pass "$name: BIND_NOW"
    else
        sys_fail "$name: symbols bound lazily (no BIND_NOW / NOW)"
    fi
    if grep -Eq 'GNU_STACK.* RWE? ' <<<"$segments" && ! grep -Eq 'GNU_STACK.* RWE ' <<<"$segments"; then
        sys_pass "$name: stack not executable"
    else
        sys_fail "$name: executable or unmarked stack"
    fi
    if grep -q '^__stack_chk_fail' <<<"$symbols"; then
        sys_pass "$name: stack protector"
    else
        sys_fail "$name: no stack protector (__stack_chk_fail not used)"
    fi
    if ((fortify)); then
        local checked
        checked=$(grep -E '^__[a-z0-9_]+_chk(@|$)' <<<"$symbols" | grep -v '^__stack_chk_fail' | sed 's/@.*//' | tr '\n' ' ' || true)
        local flags=() unfortified=""
        [[ -n $build ]] && mapfile -t flags < <(find "$build" -path '*/CMakeFiles/*.dir/flags.make' \
            -not -path "$build/tests/*" -not -path "$build/tools/*")
        if ((${#flags[@]})); then
            unfortified=$(grep -L -e '-D_FORTIFY_SOURCE=2' "${flags[@]}" | paste -sd ' ' || true)
        fi
        if [[ -n $checked ]]; then
            sys_pass "$name: _FORTIFY_SOURCE (${checked% })"
        elif ((${#flags[@]})) && [[ -z $unfortified ]]; then
            sys_pass "$name: _FORTIFY_SOURCE: no call it can check, every target compiled with -D_FORTIFY_SOURCE=2"
        elif [[ -n $unfortified ]]; then
            sys_fail "$name: no checked libc calls, and compiled without -D_FORTIFY_SOURCE=2: $unfortified"
        else
            sys_fail "$name: no checked libc calls (_FORTIFY_SOURCE)"
        fi
    else
        sys_log "$name: built without _FORTIFY_SOURCE (unoptimised, or sanitizers): not checked"
    fi
}
