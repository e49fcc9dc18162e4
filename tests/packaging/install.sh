# `cmake --install` makes the clock a desktop application: the program, its menu entry, its icons
# at every size of the hicolor theme and scalable, its AppStream metadata, its manual page and its
# copyright and changelog, each where GNUInstallDirs puts it and nothing else; the menu entry and
# the metadata pass their validators and point at what is installed; every version says the
# project's.
#
# usage: install.sh CMAKE BUILD_DIR APP_ID VERSION ICON_SIZES

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/pkglib.sh"
readonly CMAKE=$1 BUILD=$2 APP_ID=$3 VERSION=$4
# CMake passes the list with semicolons.
read -ra SIZES <<<"${5//;/ }"
sys_begin install 60
for tool in desktop-file-validate appstreamcli man lexgrog dpkg-parsechangelog; do
    command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
done

root=$SYS_WORK/root
"$CMAKE" --install "$BUILD" --prefix "$root" >"$SYS_WORK/install.log" 2>&1 ||
    sys_die "cmake --install failed (see $SYS_WORK/install.log)"
pkg_compare_lists "installed tree" "$(pkg_expected_files "$root" "$APP_ID" "${SIZES[@]}")" \
    "$(find "$root" -type f -o -type l | LC_ALL=C sort)"

[[ -x $root/bin/orvanta ]] && sys_pass "bin/orvanta is executable" || sys_fail "bin/orvanta is not executable"

# Icon themes find a picture by the size its folder names.
for size in "${SIZES[@]}"; do
    icon=$root/share/icons/hicolor/${size}x$size/apps/$APP_ID.png
    [[ -e $icon ]] || continue
    got=$(pkg_png_size "$icon")
    [[ $got == "$size $size" ]] && sys_pass "icon ${size}x$size" || sys_fail "icon ${size}x$size is $got"
done
svg=$root/share/icons/hicolor/scalable/apps/$APP_ID.svg
if [[ -e $svg ]] && tr '\n' ' ' <"$svg" | grep '<svg[^>]*viewBox=' >/dev/null; then
    sys_pass "scalable icon is an SVG with a view box"
else
    sys_fail "scalable icon is not an SVG with a view box"
fi

desktop=$root/share/applications/$APP_ID.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && ! grep -Ev '^[^:]*: hint:' <<<"$out" | grep -q .; then
    sys_pass "desktop-file-validate"
else
    sys_fail "desktop-file-validate: $out"
fi
# What a menu shows and starts: the installed program, with the installed icon.
exec_line=$(pkg_desktop_key "$desktop" Exec)
[[ -x $root/bin/${exec_line%% *} ]] && sys_pass "Exec=$exec_line is the installed program" ||
    sys_fail "Exec=$exec_line is not a program in bin/"
icon_name=$(pkg_desktop_key "$desktop" Icon)
[[ -e $root/share/icons/hicolor/scalable/apps/$icon_name.svg && -e $root/share/icons/hicolor/48x48/apps/$icon_name.png ]] &&
    sys_pass "Icon=$icon_name is installed" || sys_fail "Icon=$icon_name is not in the installed theme"
name=$(pkg_desktop_key "$desktop" Name)
[[ $name == "VUDIDO Orvanta" ]] && sys_pass "Name=$name" || sys_fail "Name=$name"

# validate-tree also checks that the metadata's launchable names an installed desktop entry.
metainfo=$root/share/metainfo/$APP_ID.metainfo.xml
if appstreamcli validate --no-net "$metainfo" >"$SYS_WORK/appstream.log" 2>&1 &&
    appstreamcli validate-tree --no-net "$root" >>"$SYS_WORK/appstream.log" 2>&1; then
    sys_pass "appstreamcli validate, validate-tree"
else
    sys_fail "appstreamcli: $(cat "$SYS_WORK/appstream.log")"
fi
grep -q "<id>$APP_ID</id>" "$metainfo" && sys_pass "metainfo id is $APP_ID" || sys_fail "metainfo id is not $APP_ID"

man_page=$root/share/man/man1/orvanta.1.gz
if [[ -e $man_page ]]; then
    warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null || echo "man failed")
    [[ -z $warnings ]] && sys_pass "manual page formats without warnings" || sys_fail "man --warnings: $warnings"
    # What whatis and apropos index.
    whatis_line=$(lexgrog "$man_page" 2>&1 || true)
    [[ $whatis_line == *'"orvanta - '* ]] && sys_pass "manual page NAME: ${whatis_line#*: }" ||
        sys_fail "manual page NAME section not found: $whatis_line"
    zcat "$man_page" | grep '^\.TH ORVANTA 1 ' >/dev/null && sys_pass "manual page in section 1" ||
        sys_fail "manual page is not titled ORVANTA 1"
fi

# Each document carries the version: bumping the project without them shows here.
zcat "$root/share/doc/orvanta/changelog.gz" >"$SYS_WORK/changelog" 2>/dev/null || true
changelog_version=$(dpkg-parsechangelog -l "$SYS_WORK/changelog" -S Version 2>&1 || true)
release_version=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2 || true)
man_version=$(zcat "$man_page" | sed -n 's/^\.TH .*"orvanta \([^"]*\)".*/\1/p' || true)
for pair in "changelog:$changelog_version" "metainfo release:$release_version" "manual page:$man_version"; do
    [[ ${pair#*:} == "$VERSION" ]] && sys_pass "${pair%%:*} says $VERSION" ||
        sys_fail "${pair%%:*} says '${pair#*:}', the project $VERSION"
done
