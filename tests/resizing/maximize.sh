# Maximizing, minimizing and restoring through the window manager: asked for as a task bar or a
# key binding asks (an EWMH request), and by double-clicking the title bar. A maximized clock becomes a
# normal window that keeps the maximized left edge, top edge and height, with the rule's width
# (`dialprobe --rule-width` of the outer height), wherever and however large it was before. Minimizing and restoring
# change neither its size nor its position.
#
# usage: maximize.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin maximize 80

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID

# Where this window manager puts a maximized frame.
if frame=$(wm_maximized_frame); then
    read -r area_l area_t _ area_h <<<"$frame"
    maximized="$area_l $area_t $(wm_rule_width "$area_h") $area_h"
    sys_log "$SYS_WM puts a maximized frame at $frame (left top width height)"
else
    maximized=""
    sys_log "$SYS_WM does not maximize windows"
fi

# A clock left marked maximized is held at the full work area by the window manager, and its
# maximize button would then restore instead of maximizing.
maximized_flags() { xprop -id "$1" _NET_WM_STATE | grep -o '_NET_WM_STATE_MAXIMIZED_[A-Z]*' | paste -sd ' ' || true; }

# double_click_title ID: double-clicks the middle of the title bar; fails when there is none.
double_click_title() {
    local x y
    read -r x y <<<"$(wm_title_point "$1")" || return 1
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
}

# case | client area before (x y width height) | how to maximize
readonly MAXIMIZE_CASES=(
    "maximize request, small window near the top left|150 120 250 320|request"
    "title bar double-click, small window near the top left|150 120 250 320|double-click"
    "maximize request, tall window lower right|600 300 300 600|request"
    "title bar double-click, tall window lower right|600 300 300 600|double-click"
)

for case in "${MAXIMIZE_CASES[@]}"; do
    IFS='|' read -r name client how <<<"$case"
    # shellcheck disable=SC2086
    wm_place "$id" $client
    before=$(wm_outer "$id")
    if [[ $how == request ]]; then
        wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
    elif ! desktop_takes_test_input; then
        sys_log "skipped: $name: $SYS_WM does not see pointer input injected into its X server"
        continue
    elif ! double_click_title "$id"; then
        sys_log "skipped: $name: the window manager draws no title bar"
        continue
    fi
    if ! outer=$(wm_settle "$id" 5); then
        sys_fail "$name: the geometry was still changing 5 s after maximizing (last: $outer)"
        continue
    fi
    # What a window manager does on a double-click is its own choice (fluxbox shades the window);
    # the clock must then be left as the window manager put it.
    if [[ $how == double-click ]] && xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SHADED; then
        sys_log "skipped: $name: this window manager shades the window on a double-click"
        wmctrl -i -r "$id" -b remove,shaded
        wm_settle "$id" 5 >/dev/null || true
        continue
    fi
    if [[ $outer == "$before" ]]; then
        if [[ -z $maximized ]]; then
            sys_log "skipped: $name: the window manager does not maximize windows"
        else
            sys_fail "$name: nothing happened, the window stays at $outer (left top width height)"
        fi
        continue
    fi
    wm_expect "$name (from $before)" "$maximized" "$outer"
    flags=$(maximized_flags "$id")
    [[ -z $flags ]] || sys_fail "$name: the window is still marked $flags, so the window manager holds it at the full work area"
done

# case | how to minimize | how to restore
readonly MINIMIZE_CASES=(
    "minimize request, restored by activating|windowminimize|windowactivate"
    "minimize request, restored by mapping|windowminimize|windowmap"
)

for case in "${MINIMIZE_CASES[@]}"; do
    IFS='|' read -r name how restore <<<"$case"
    wm_place "$id" 350 250 330 430
    before=$(wm_outer "$id")
    xdotool "$how" "$id"
    end=$(sys_deadline 5)
    until xprop -id "$id" WM_STATE | grep -q 'window state: Iconic'; do
        if ! sys_before "$end"; then
            # A tiling window manager may have no iconic state at all (i3); then nothing changes.
            if ! desktop_iconifies; then
                sys_log "skipped: $name: the window manager does not minimize windows"
                wm_expect "$name: left as it was" "$before" "$(wm_outer "$id")"
            else
                sys_fail "$name: the window was not minimized within 5 s"
            fi
            continue 2
        fi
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
