# The context menu with Qt's wayland platform (WAYLAND_DISPLAY set, DISPLAY empty), under weston.
# Opened through the accessibility bus's show-menu action, without a pointer, the menu is a popup
# of the clock's window (xdg_popup, the clock's surface its parent: WAYLAND_DEBUG shows the
# requests), not a window of its own, with its corner at the dial's centre. Wayland has no way for
# a client to keep its window above others: choosing "Avant plan" leaves the window as it is (no
# new toplevel) and the item goes on reading "Avant plan".
#
# usage: wayland.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/../system/weston.sh"
source "$(dirname "$0")/../access/access.sh"
readonly CLOCK=$1
readonly LIMIT=20
sys_begin menu-wayland 90
sys_start_bus
weston_start
export DISPLAY=
sys_bus_environment DISPLAY
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    sys_die "Qt's Wayland platform plugin is not installed (package qt6-wayland)"
access_announce_reader
access_start_driver
sys_start_clock_at "@2026-03-14 10:10:40" WAYLAND_DEBUG=1 "$CLOCK"
spi face "$SYS_CLOCK_PID" "$LIMIT" || sys_die "the clock's face never got a name: $(access_reply | tr '\n' '|')"
readonly REQUESTS=$SYS_WORK/clock.stderr
# The clock's toplevel: the first surface given that role.
sys_wait_lines "$REQUESTS" '.get_toplevel(' 1 "$LIMIT" || sys_die "no toplevel in the clock's Wayland requests"
toplevel=$(grep -o 'xdg_surface@[0-9]*\.get_toplevel' "$REQUESTS" | head -1)
toplevel=${toplevel%.get_toplevel}

# count TEXT: how many of the clock's requests so far hold TEXT.
count() { grep -cF -- "$1" "$REQUESTS" || true; }

# open_menu N: the face's show-menu action; checks that the Nth popup of the clock's surface
# opened and no other toplevel; the menu's items are the values of the last answer (access_reply).
open_menu() {
    local n=$1 popup
    spi show-menu "$LIMIT" || { sys_fail "show-menu $n: no menu: $(access_reply | tr '\n' '|')"; return 1; }
    if sys_wait_lines "$REQUESTS" '.get_popup(' "$n" "$LIMIT"; then
        popup=$(grep -F '.get_popup(' "$REQUESTS" | sed -n "${n}p")
        if [[ $popup == *"get_popup(new id xdg_popup@"*", $toplevel, xdg_positioner@"* ]]; then
            sys_pass "show-menu $n: the menu is a popup of the clock's surface ($toplevel)"
        else
            sys_fail "show-menu $n: the menu's popup has another parent than $toplevel: $popup"
        fi
    else
        sys_fail "show-menu $n: the menu is no popup: $(grep -E 'get_toplevel|set_parent' "$REQUESTS" | tr '\n' '|')"
    fi
    local toplevels
    toplevels=$(count '.get_toplevel(')
    ((toplevels == 1)) || sys_fail "show-menu $n: $toplevels toplevels, expected the clock's alone: $(grep -F '.get_toplevel(' "$REQUESTS" | tr '\n' '|')"
}

# The menu opens at the dial's centre of the size the window has come to rest at.
sys_wait_lines "$SYS_TRACE" "width rests" 1 5 || sys_die "the clock's width rule did not come to rest within 5 s"
sys_wait_lines "$SYS_TRACE" "hands " 1 5 || sys_die "no hands drawn within 5 s"
open_menu 1 || true
items=$(access_reply)
[[ $(sed -n 3p <<<"$items") == "menu-item Avant plan" ]] && sys_pass "the third item reads \"Avant plan\"" ||
    sys_fail "the third item reads \"$(sed -n 3p <<<"$items")\", expected \"Avant plan\""

# Where the popup is anchored, in the clock's window geometry: Qt draws the window's frame itself
# on weston (left, right and bottom borders alike, and a title bar), and the client area, of the
# size the face is drawn at, lies inside it. The menu's corner is at the dial's centre.
read -r _ w h <<<"$(grep '^hands ' "$SYS_TRACE" | tail -1)"
# The window's geometry as last set before the popup was asked for.
geometry=$(awk -v set="$toplevel.set_window_geometry(" 'index($0, ".get_popup(") { exit }
    index($0, set) { last = $0 } END { print last }' "$REQUESTS" | grep -o '([-0-9, ]*)' | tr -d '(),')
anchor=$(grep -F '.set_anchor_rect(' "$REQUESTS" | head -1 | grep -o '([-0-9, ]*)' | tr -d '(),')
if [[ -n $w && -n $geometry && -n $anchor ]]; then
    read -r _ _ gw gh <<<"$geometry"
    read -r ax ay _ <<<"$anchor"
    side=$(((gw - w) / 2))
    title=$((gh - h - side))
    read -r dx dy <<<"$(sys_dial --centre "$w" "$h")"
    if ((ax == side + dx && ay == title + dy)); then
        sys_pass "the popup's corner is at the dial's centre ($dx,$dy in the client area of $w x $h)"
    else
        sys_fail "the popup is anchored at ($ax,$ay) of a window of $gw x $gh; the dial's centre of a client area of $w x $h there is ($((side + dx)),$((title + dy)))"
    fi
else
    sys_fail "cannot tell where the popup is: face '$w $h', window geometry '$geometry', anchor '$anchor'"
fi

spi press "Avant plan" "$LIMIT" || sys_fail "pressing \"Avant plan\" did not close the menu: $(access_reply)"
open_menu 2 || true
items=$(access_reply)
[[ $(sed -n 3p <<<"$items") == "menu-item Avant plan" ]] &&
    sys_pass "after \"Avant plan\" the third item still reads \"Avant plan\": the window cannot stay on top here" ||
    sys_fail "after \"Avant plan\" the third item reads \"$(sed -n 3p <<<"$items")\", expected \"Avant plan\": the window cannot stay on top here"

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
grep -v '^\[ *[0-9.]*\] ' "$REQUESTS" | grep -q . && sys_fail "the clock wrote to stderr: $(grep -v '^\[ *[0-9.]*\] ' "$REQUESTS" | head -c 300)"
true
