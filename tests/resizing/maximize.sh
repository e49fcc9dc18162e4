# Maximizing, minimizing and restoring through the window manager. A maximized clock becomes a
# normal window that keeps the maximized left edge, top edge and height, with the rule's width
# (outer height × 417 div 526), wherever and however large it was before. Minimizing and restoring
# change neither its size nor its position.
#
# usage: maximize.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin maximize 80

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID

# Openbox puts a maximized frame on the work area.
read -r area_l area_t _ area_h <<<"$(wm_workarea)"
maximized="$area_l $area_t $(wm_rule_width "$area_h") $area_h"

# A clock left marked maximized is held at the full work area by the window manager, and its
# maximize button would then restore instead of maximizing.
maximized_flags() { xprop -id "$1" _NET_WM_STATE | grep -o '_NET_WM_STATE_MAXIMIZED_[A-Z]*' | paste -sd ' ' || true; }

# click_title ID PART [CLICKS]: clicks that part of the title bar (see wm_title_point).
click_title() {
    local x y
    read -r x y <<<"$(wm_title_point "$1" "$2")"
    xdotool mousemove "$x" "$y" click --repeat "${3:-1}" --delay 80 1
}

# case | client area before (x y width height) | how to maximize
readonly MAXIMIZE_CASES=(
    "maximize button, small window near the top left|150 120 250 320|button"
    "title bar double-click, small window near the top left|150 120 250 320|double-click"
    "maximize button, tall window lower right|600 300 300 600|button"
    "title bar double-click, tall window lower right|600 300 300 600|double-click"
)

for case in "${MAXIMIZE_CASES[@]}"; do
    IFS='|' read -r name client how <<<"$case"
    # shellcheck disable=SC2086
    wm_place "$id" $client
    before=$(wm_outer "$id")
    if [[ $how == button ]]; then
        click_title "$id" maximize
    else
        click_title "$id" label 2
    fi
    if ! outer=$(wm_settle "$id" 5); then
        sys_fail "$name: the geometry was still changing 5 s after maximizing (last: $outer)"
        continue
    fi
    if [[ $outer == "$before" ]]; then
        sys_fail "$name: nothing happened, the window stays at $outer (left top width height); the title bar's layout may differ from openbox's default"
        continue
    fi
    wm_expect "$name (from $before)" "$maximized" "$outer"
    flags=$(maximized_flags "$id")
    [[ -z $flags ]] || sys_fail "$name: the window is still marked $flags, so the window manager holds it at the full work area"
done

# case | how to minimize | how to restore
readonly MINIMIZE_CASES=(
    "minimize button, restored by activating|button|windowactivate"
    "minimize request, restored by mapping|windowminimize|windowmap"
)

for case in "${MINIMIZE_CASES[@]}"; do
    IFS='|' read -r name how restore <<<"$case"
    wm_place "$id" 350 250 330 430
    before=$(wm_outer "$id")
    if [[ $how == button ]]; then
        click_title "$id" minimize
    else
        xdotool windowminimize "$id"
    fi
    end=$(sys_deadline 5)
    until xprop -id "$id" WM_STATE | grep -q 'window state: Iconic'; do
        sys_before "$end" || { sys_fail "$name: the window was not minimized within 5 s"; continue 2; }
        sleep 0.1
    done
    # Time for the deferred correction to run, had it been started while minimized.
    sleep 0.5
    xdotool "$restore" "$id"
    end=$(sys_deadline 5)
    until xwininfo -id "$id" | grep -q 'Map State: IsViewable'; do
        sys_before "$end" || { sys_fail "$name: the window was not shown again within 5 s"; continue 2; }
        sleep 0.1
    done
    if ! outer=$(wm_settle "$id" 5); then
        sys_fail "$name: the geometry was still changing 5 s after restoring (last: $outer)"
        continue
    fi
    wm_expect "$name" "$before" "$outer"
done

wm_clock_alive || sys_fail "the clock is no longer running"
