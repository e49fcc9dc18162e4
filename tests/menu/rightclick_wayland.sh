# The menu opened by a right click with Qt's wayland platform (DISPLAY empty), under mutter,
# GNOME's compositor, headless: a popup of the clock's window that grabs the pointer (xdg_popup
# with a grab: WAYLAND_DEBUG shows the requests), as Qt makes a menu for a click, its corner at the
# pointer on the dial's centre. No X server takes input for a Wayland window: the pointer is moved
# and pressed through a remote-desktop session of mutter's (../system/remotedesktop.py). mutter
# centres new windows, as GNOME can be set to: the pointer starts on the clock at the screen's
# centre.
#
# usage: rightclick_wayland.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
readonly CLOCK=$1
readonly LIMIT=20
readonly BTN_RIGHT=273
sys_begin menu-rightclick-wayland 90
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    sys_die "Qt's Wayland platform plugin is not installed (package qt6-wayland)"
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
    sys_die "python3-gi is not installed (scripts/run-tests installs it)"
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '%s\n' '[org/gnome/mutter]' 'center-new-windows=true' >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
export GSETTINGS_BACKEND=keyfile
SYS_WM=mutter-wayland
sys_start_bus
sys_try_wayland 1 || sys_die "mutter did not start a Wayland session (see the logs in $SYS_WORK)"
readonly REQUESTS=$SYS_WORK/clock.stderr
sys_start_clock_at "@2026-03-14 10:10:40" DISPLAY= WAYLAND_DEBUG=1 "$CLOCK"
sys_wait_lines "$REQUESTS" '.get_toplevel(' 1 "$LIMIT" || sys_die "no toplevel in the clock's Wayland requests"
toplevel=$(grep -o 'xdg_surface@[0-9]*\.get_toplevel' "$REQUESTS" | head -1)
toplevel=${toplevel%.get_toplevel}
sys_wait_lines "$SYS_TRACE" "width rests" 1 5 || sys_die "the clock's width rule did not come to rest within 5 s"
sys_wait_lines "$SYS_TRACE" "hands " 1 5 || sys_die "no hands drawn within 5 s"

coproc POINTER_COPROC { exec /usr/bin/python3 "$(dirname "$0")/../system/remotedesktop.py" 2>>"$SYS_WORK/remotedesktop.log"; }
SYS_PIDS+=("$POINTER_COPROC_PID")
exec {POINTER_TO}>&"${POINTER_COPROC[1]}" {POINTER_FROM}<&"${POINTER_COPROC[0]}"
IFS= read -r -t "$LIMIT" -u "$POINTER_FROM" greeting || true
[[ ${greeting:-} == ready ]] || sys_die "no remote-desktop session of mutter's (see $SYS_WORK/remotedesktop.log)"
# pointer COMMAND...: one command to the session (see remotedesktop.py).
pointer() {
    local answer
    printf '%s\n' "$*" >&"$POINTER_TO"
    IFS= read -r -t "$LIMIT" -u "$POINTER_FROM" answer || answer="error no answer"
    [[ $answer == ok ]] || sys_die "pointer $*: $answer (see $SYS_WORK/remotedesktop.log)"
}
# The surface coordinates of the clock's last pointer event, as whole pixels.
pointer_at() {
    grep -E '\] wl_pointer@[0-9]+\.(enter|motion)\(' "$REQUESTS" | tail -1 |
        sed -E 's/.*, ([-0-9]+)\.[0-9]+, ([-0-9]+)\.[0-9]+\)$/\1 \2/'
}

read -r sw sh <<<"$(sys_screen)"
pointer move -$((4 * sw)) -$((4 * sh))
pointer move $((sw / 2)) $((sh / 2))
sys_wait_lines "$REQUESTS" '] wl_pointer@' 1 "$LIMIT" ||
    sys_die "the pointer at the screen's centre is not on the clock (mutter did not centre it?)"

# The dial's centre in the clock's surface: Qt draws the window's frame itself under mutter (left,
# right and bottom borders alike, and a title bar), the client area of the face's size inside it.
read -r _ w h <<<"$(grep '^hands ' "$SYS_TRACE" | tail -1)"
geometry=$(grep -F "$toplevel.set_window_geometry(" "$REQUESTS" | tail -1 | grep -o '([-0-9, ]*)' | tr -d '(),')
read -r _ _ gw gh <<<"$geometry"
side=$(((gw - w) / 2))
title=$((gh - h - side))
read -r dx dy <<<"$(sys_dial --centre "$w" "$h")"
tx=$((side + dx)) ty=$((title + dy))
read -r px py <<<"$(pointer_at)"
pointer move $((tx - px)) $((ty - py))
sys_wait_lines "$REQUESTS" ", $tx.00000000, $ty.00000000)" 1 "$LIMIT" ||
    sys_die "the pointer did not come to the dial's centre ($tx,$ty in the surface): at $(pointer_at)"

pointer button "$BTN_RIGHT" down
pointer button "$BTN_RIGHT" up
if sys_wait_lines "$REQUESTS" '.get_popup(' 1 "$LIMIT"; then
    popup=$(grep -F '.get_popup(' "$REQUESTS" | head -1)
    if [[ $popup == *"get_popup(new id xdg_popup@"*", $toplevel, xdg_positioner@"* ]]; then
        sys_pass "the menu is a popup of the clock's surface ($toplevel)"
    else
        sys_fail "the menu's popup has another parent than $toplevel: $popup"
    fi
    id=$(grep -o 'get_popup(new id xdg_popup@[0-9]*' <<<"$popup")
    id=${id#get_popup(new id }
    if grep -qF -- "-> $id.grab(wl_seat@" "$REQUESTS"; then
        sys_pass "the popup grabs the pointer, for the click's serial"
    else
        sys_fail "the popup $id asks for no grab"
    fi
    # The compositor shows the popup, and does not dismiss it as it would a grab it refuses.
    if sys_wait_lines "$REQUESTS" "] $id.configure(" 1 "$LIMIT" && ! grep -qF "] $id.popup_done(" "$REQUESTS"; then
        sys_pass "mutter shows the popup"
    else
        sys_fail "mutter did not show the popup: $(grep -F "] $id." "$REQUESTS" | tr '\n' '|')"
    fi
    anchor=$(grep -F '.set_anchor_rect(' "$REQUESTS" | head -1 | grep -o '([-0-9, ]*)' | tr -d '(),')
    read -r ax ay _ <<<"$anchor"
    if [[ $ax == "$tx" && $ay == "$ty" ]]; then
        sys_pass "the popup's corner is at the pointer, on the dial's centre ($tx,$ty in the surface)"
    else
        sys_fail "the popup is anchored at (${ax:-?},${ay:-?}), the pointer at ($tx,$ty)"
    fi
else
    sys_fail "no popup on the right click: $(grep -E 'get_toplevel|set_parent' "$REQUESTS" | tr '\n' '|')"
fi
toplevels=$(grep -cF '.get_toplevel(' "$REQUESTS" || true)
((toplevels == 1)) || sys_fail "$toplevels toplevels, expected the clock's alone"

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
grep -v '^\[ *[0-9.]*\] ' "$REQUESTS" | grep -q . && sys_fail "the clock wrote to stderr: $(grep -v '^\[ *[0-9.]*\] ' "$REQUESTS" | head -c 300)"
true
