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
maximized_flags() { sys_net_state "$1" | grep -o '_NET_WM_STATE_MAXIMIZED_[A-Z]*' | paste -sd ' ' || true; }

# double_click_title ID: double-clicks the middle of the title bar; fails when there is none.
double_click_title() {
    local x y
    read -r x y <<<"$(wm_title_point "$1")" || return 1
    # The pointer comes onto the title bar first, as a hand's does, and the clicks follow once
    # the window manager has handled it and all before it: kwin, still busy with the last move
    # on a loaded machine, took a double-click that came with the motion for nothing.
    xdotool mousemove "$x" "$y"
    desk wm-sync 5 || true
    xdotool click --repeat 2 --delay 80 1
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
    before=$(sys_outer "$id")
    if [[ $how == request ]]; then
        wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
    elif ! desktop_takes_test_input; then
        sys_log "skipped: $name: $SYS_WM does not see pointer input injected into its X server"
        continue
    elif ! desktop_double_clicks; then
        sys_log "skipped: $name: $SYS_WM is set up here to take no double clicks (it would shade the window)"
        continue
    elif ! double_click_title "$id"; then
        sys_log "skipped: $name: the window manager draws no title bar"
        continue
    fi
    # The window manager's answer: it has handled the request or the clicks, and moved or resized
    # the frame if it maximizes (or shades) the window. Some act on a double-click a while after
    # they have read it (mutter's title bars are a toolkit's widgets), so the wait is for the frame.
    desk wm-sync 5 || true
    if [[ -n $maximized ]]; then
        read -r l t w h <<<"$before"
        desk wait-outer "$id" 5 not "x=$l" "y=$t" "w=$w" "h=$h" || true
    fi
    if ! outer=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of maximizing (last: $outer)"
        continue
    fi
    # What a window manager does on a double-click is its own choice (fluxbox shades the window);
    # the clock must then be left as the window manager put it.
    if [[ $how == double-click ]] && sys_has_state "$id" _NET_WM_STATE_SHADED; then
        sys_log "skipped: $name: this window manager shades the window on a double-click"
        wmctrl -i -r "$id" -b remove,shaded
        desk wait-atom "$id" _NET_WM_STATE _NET_WM_STATE_SHADED no 5 || true
        sys_settle "$id" 5 >/dev/null || true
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
    # Where it was put, from the frame: not read back, for mutter resizes a window it restores
    # to an earlier size a moment later (which the clock then corrects).
    read -r l r t b <<<"$(sys_frame "$id")"
    before="$((350 - l)) $((250 - t)) $(wm_rule_width $((430 + t + b))) $((430 + t + b))"
    if ! desktop_iconifies; then
        # A tiling window manager may have no iconic state at all (i3); then nothing changes.
        xdotool "$how" "$id"
        desk wm-sync 5 || true
        sys_settle "$id" 5 >/dev/null || true
        sys_log "skipped: $name: the window manager does not minimize windows"
        wm_expect "$name: left as it was" "$before" "$(sys_outer "$id")"
        continue
    fi
    xdotool "$how" "$id"
    # The limits of these three waits are long: on two loaded cores mutter under Wayland was seen
    # to take 6 to 7 s to iconify a window it had just restored (0.5 s at most when idle).
    desk wait-wm-state "$id" Iconic 20 || { sys_fail "$name: the window was not minimized within 20 s"; continue; }
    # Restored once the clock has handled what minimizing sent it.
    desk ping "$id" 3 || true
    if [[ $restore == windowmap ]] && sys_viewable "$id"; then
        # Mutter keeps an iconified window mapped (for its previews): mapping it changes nothing.
        sys_log "$name: $SYS_WM keeps the iconified window mapped, so mapping it restores nothing; restored by activating instead"
        restore=windowactivate
    fi
    xdotool "$restore" "$id"
    desk wait-wm-state "$id" Normal 20 || { sys_fail "$name: the window was not restored within 20 s"; continue; }
    desk wait-viewable "$id" 20 || { sys_fail "$name: the window was not shown again within 20 s"; continue; }
    # Back where it was, once the window manager has brought it back and the clock has followed.
    sys_wait_outer "$id" 5 "$before" || true
    if ! outer=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of restoring (last: $outer)"
        continue
    fi
    wm_expect "$name" "$before" "$outer"
done

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock is no longer running"
