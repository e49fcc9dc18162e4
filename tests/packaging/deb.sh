# The Debian package, as a release would make it: `cpack -G DEB` in the build (whose installed
# clock is the program alone, without the tests' hooks), and then the package read as dpkg and
# lintian read it. Its control fields, its dependencies computed
# from the binary plus Qt's X11 platform plugin, exactly the installed files with Debian's owners
# and modes, no lintian error or warning, a hardened binary with no library search path, its
# dependencies met on this system (apt-get, simulated), and the program started from the
# package's own desktop entry showing its window. Nothing is installed on the system.
#
# usage: deb.sh BUILD_DIR CPACK APP_ID VERSION ICON_SIZES

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/pkglib.sh"
readonly BUILD=$1 CPACK=$2 APP_ID=$3 VERSION=$4
read -ra SIZES <<<"${5//;/ }"
readonly MAINTAINER='VUDIDO <contact@vudido.example>'
sys_begin deb 300
for tool in dpkg-deb dpkg-shlibdeps lintian readelf apt-get; do
    command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
done

# Packed from the build, its scratch files kept out of it.
(cd "$BUILD" && "$CPACK" -G DEB -B "$SYS_WORK/packages") >"$SYS_WORK/cpack.log" 2>&1 ||
    sys_die "cpack failed (see $SYS_WORK/cpack.log)"

arch=$(dpkg --print-architecture)
deb=$SYS_WORK/packages/orvanta_${VERSION}_$arch.deb
[[ -f $deb ]] || sys_die "no $(basename "$deb"); cpack made: $(ls "$SYS_WORK/packages")"
sys_pass "built $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package=orvanta" "Version=$VERSION" "Architecture=$arch" "Maintainer=$MAINTAINER" "Priority=optional"; do
    value=$(field "${pair%%=*}")
    [[ $value == "${pair#*=}" ]] && sys_pass "${pair%%=*}: $value" || sys_fail "${pair%%=*}: '$value', expected '${pair#*=}'"
done
section=$(field Section)
[[ $section == x11 || $section == utils ]] && sys_pass "Section: $section" || sys_fail "Section: '$section'"
description=$(field Description)
if [[ -n ${description%%$'\n'*} && $(wc -l <<<"$description") -ge 3 ]]; then
    sys_pass "Description: ${description%%$'\n'*}, and a longer text"
else
    sys_fail "Description without a synopsis and a longer text: $description"
fi
# Libraries from the binary (dpkg-shlibdeps) and the plugin Qt loads at run time.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | LC_ALL=C sort)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -qx "$package" <<<"$names" && sys_pass "Depends on $package" || sys_fail "no $package in Depends: $depends"
done
grep -q 'libqt6widgets6 (>= ' <<<"$depends" && sys_pass "library versions come from the binary" ||
    sys_fail "Depends has no computed library versions: $depends"

# Contents: exactly the installation, owned by root, with Debian's modes.
listing=$(dpkg-deb -c "$deb")
pkg_compare_lists "package contents" "$(pkg_expected_files ./usr "$APP_ID" "${SIZES[@]}")" \
    "$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | LC_ALL=C sort)"
bad_modes=$(awk '{ want = $1 ~ /^d/ || $6 == "./usr/bin/orvanta" ? ($1 ~ /^d/ ? "drwxr-xr-x" : "-rwxr-xr-x") : "-rw-r--r--"
                   if ($1 != want || $2 != "root/root") print $1, $2, $6 }' <<<"$listing")
[[ -z $bad_modes ]] && sys_pass "owners root/root, modes 755/644" || sys_fail "owners or modes: $bad_modes"

# lintian fails on errors and warnings; information tags are shown only.
lintian_rc=0
lintian --fail-on error,warning --display-info "$deb" >"$SYS_WORK/lintian.log" 2>&1 || lintian_rc=$?
tags=$(grep -E '^[EWI]: ' "$SYS_WORK/lintian.log" || true)
if ((lintian_rc == 0)); then
    sys_pass "lintian: no error or warning${tags:+ (${tags//$'\n'/; })}"
else
    sys_fail "lintian (exit code $lintian_rc): $(cat "$SYS_WORK/lintian.log")"
fi

root=$SYS_WORK/root
dpkg-deb -x "$deb" "$root"
pkg_check_hardening "$root/usr/bin/orvanta" 1 "$BUILD"
search_path=$(readelf -dW "$root/usr/bin/orvanta" | grep -E '\((RPATH|RUNPATH)\)' || true)
[[ -z $search_path ]] && sys_pass "no RPATH or RUNPATH" || sys_fail "library search path in the binary: $search_path"

# What `apt-get install ./orvanta_*.deb` would do here, simulated: it changes nothing.
if (cd "$SYS_WORK/packages" && apt-get install -s "./$(basename "$deb")") >"$SYS_WORK/apt.log" 2>&1 &&
    grep -Eq '^Inst orvanta ' "$SYS_WORK/apt.log"; then
    sys_pass "apt-get install (simulated) finds every dependency"
else
    sys_fail "apt-get install (simulated): $(tail -5 "$SYS_WORK/apt.log")"
fi

# Started as a menu starts it: the desktop entry's Exec, with the package's bin/ on the path.
desktop=$root/usr/share/applications/$APP_ID.desktop
exec_line=$(pkg_desktop_key "$desktop" Exec)
[[ $exec_line != *%* ]] || sys_die "Exec with field codes is not handled here: $exec_line"
read -ra command <<<"$exec_line"
sys_start_display
sys_start_clock PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$root/usr/share:/usr/share" "${command[@]}"
if window=$(sys_wait_window '^Zovodivazora Orvanta$' 15); then
    exe=$(readlink "/proc/$SYS_CLOCK_PID/exe" || true)
    [[ $exe == "$root/usr/bin/orvanta" ]] && sys_pass "Exec=$exec_line starts the packaged program" ||
        sys_fail "Exec=$exec_line started $exe"
    read -r _ class <<<"$(desk_print class "$window" || true)"
    startup_class=$(pkg_desktop_key "$desktop" StartupWMClass)
    [[ $class == "$startup_class" ]] && sys_pass "its window's class '$class' is StartupWMClass" ||
        sys_fail "its window's class '$class', StartupWMClass '$startup_class'"
else
    sys_fail "Exec=$exec_line: no clock window (see $SYS_WORK/clock.stderr)"
fi
sys_stop_clock
