# Helpers for the resizing tests, sourced after ../system/lib.sh: the outer (frame-included)
# geometry of a window as the window manager shows it, the width the clock must take for a height,
# where each window manager's grips are, pointer drags on the frame, and waits for a geometry to
# settle.

# "X Y W H" of the client area: absolute position and size.
wm_client() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# "LEFT TOP W H" of the outer window: the client area grown by the frame extents.
wm_outer() {
    local x y w h fl fr ft fb
    read -r x y w h <<<"$(wm_client "$1")"
    read -r fl fr ft fb <<<"$(sys_frame "$1")"
    echo "$((x - fl)) $((y - ft)) $((w + fl + fr)) $((h + ft + fb))"
}

# The outer width that goes with an outer height, as the clock computes it.
wm_rule_width() { sys_dial --rule-width "$1"; }

# wm_settle ID [SECONDS]: waits until the outer geometry and the frame have stayed the same for
# 0.5 s and the width follows the height, or, when it does not, for 2 s (the correction runs
# shortly after the last change, later on a loaded machine), then prints the outer geometry.
# Returns 1, after printing the last reading, when it is still changing after SECONDS (5 by
# default).
wm_settle() {
    local end last="" now since w h
    end=$(sys_deadline "${2:-5}")
    while :; do
        now="$(wm_outer "$1") $(sys_frame "$1")"
        if [[ $now != "$last" ]]; then
            last=$now
            since=$(sys_now)
        else
            read -r _ _ w h _ <<<"$now"
            local needed=2
            [[ $w == $(wm_rule_width "$h") ]] && needed=0.5
            if ! sys_before "$(awk -v s="$since" -v n="$needed" 'BEGIN { printf "%.2f", s + n }')"; then
                echo "${now% * * * *}"
                return 0
            fi
        fi
        sys_before "$end" || { echo "${now% * * * *}"; return 1; }
        sleep 0.1
    done
}

# "LEFT TOP W H": where the window manager puts the frame of a maximized window, learnt from a
# window of another program (most fill the work area with it; IceWM puts the borders off screen).
# Fails when the window manager does not maximize the probe.
wm_maximized_frame() {
    local probe id end outer=""
    end=$(sys_deadline 5)
    desktop_probe orvanta-maximize-probe +200+200 "$end"
    probe=$DESKTOP_PROBE_PID id=$DESKTOP_PROBE_ID
    if [[ -n $id ]]; then
        desktop_free "$id"
        wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
        until xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT; do
            sys_before "$end" || break
            sleep 0.05
        done
        xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT &&
            outer=$(wm_settle "$id" 3)
    fi
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [[ -n $outer ]] && echo "$outer"
}

# Whether the clock process is still running (neither exited nor a zombie).
wm_clock_alive() {
    kill -0 "$SYS_CLOCK_PID" 2>/dev/null && [[ $(ps -o stat= -p "$SYS_CLOCK_PID" 2>/dev/null) != Z* ]]
}

# wm_start_clock TIME CLOCK: a display with openbox and the clock frozen at TIME; sets WM_ID to
# the clock window once the window manager has framed it and its geometry has settled.
wm_start_clock() {
    sys_start_display
    sys_start_clock_at "$1" "$2"
    # Generous: the tests share two cores with builds.
    WM_ID=$(sys_wait_window '^Zovodivazora Orvanta$' 20) || sys_die "the clock window did not appear within 20 s"
    sys_wait_framed "$WM_ID" 10 || sys_die "the window manager did not frame the clock within 10 s"
    desktop_free "$WM_ID"
    wm_settle "$WM_ID" 5 >/dev/null ||
        sys_die "the clock window's geometry did not settle after showing: $(wm_outer "$WM_ID")"
}

# wm_place ID CLIENT_X CLIENT_Y CLIENT_W CLIENT_H: puts the client area there (the width then
# follows the height) and waits until it is there and settled: the starting point of a case, so
# that each case is independent of the one before. The size is set first and the window moved
# once its width is corrected: the correction asks for the position the clock last knew, and would
# undo a move made while it is on its way.
wm_place() {
    local end x y w h
    xdotool windowsize "$1" "$4" "$5"
    end=$(sys_deadline 5)
    until read -r x y w h <<<"$(wm_client "$1")"; [[ $h == "$5" ]]; do
        sys_before "$end" || sys_die "asked for a client area of height $5, the window stays at $(wm_client "$1") (x y width height)"
        sleep 0.1
    done
    wm_settle "$1" 5 >/dev/null || sys_die "the window did not settle after resizing it: $(wm_outer "$1")"
    xdotool windowmove "$1" "$2" "$3"
    end=$(sys_deadline 5)
    until read -r x y w h <<<"$(wm_client "$1")"; [[ "$x $y" == "$2 $3" ]]; do
        sys_before "$end" || sys_die "asked for the client area at ($2,$3), the window stays at $(wm_client "$1") (x y width height)"
        sleep 0.1
    done
    wm_settle "$1" 5 >/dev/null || sys_die "the window did not settle after moving it: $(wm_outer "$1")"
}

# wm_grip ID EDGE: how many pixels outward from the frame's outermost visible row or column
# (left, right, top or bottom; for a corner such as top-left, from the corner pixel along both)
# a press starts a resize of that edge. Window managers put their
# grips in different places (on the visible border, or in an invisible band just outside it), so it
# is learnt by trying: press, move outward while holding the button (the clock corrects nothing
# while a button is held), see whether the size followed, during the drag or on release. Learnt once per edge; fails when no
# place within 8 pixels resizes the window, as when the window manager resizes only from its
# corners or a handle.
declare -A WM_GRIPS=()
wm_grip() {
    local id=$1 edge=$2 off l t w h x y dx dy before during end
    [[ -n ${WM_GRIPS[$edge]:-} ]] && { echo "${WM_GRIPS[$edge]}"; return 0; }
    for off in 0 4 8 -3; do
        read -r l t w h <<<"$(wm_outer "$id")"
        x=$((l + w / 2)) y=$((t + h / 2)) dx=0 dy=0
        [[ $edge == *left* ]] && x=$((l - off)) dx=-30
        [[ $edge == *right* ]] && x=$((l + w - 1 + off)) dx=30
        [[ $edge == top* ]] && y=$((t - off)) dy=-30
        [[ $edge == bottom* ]] && y=$((t + h - 1 + off)) dy=30
        before=$(sys_client_size "$id")
        xdotool mousemove "$x" "$y"
        sleep 0.05
        xdotool mousedown 1
        sleep 0.05
        xdotool mousemove $((x + dx / 3)) $((y + dy / 3))
        sleep 0.05
        xdotool mousemove $((x + dx)) $((y + dy))
        end=$(sys_deadline 0.5)
        while during=$(sys_client_size "$id") && [[ $during == "$before" ]] && sys_before "$end"; do sleep 0.05; done
        xdotool mouseup 1
        # Window managers that draw only an outline while dragging (fluxbox) resize on release.
        end=$(sys_deadline 0.5)
        while [[ $during == "$before" ]] && sys_before "$end"; do
            sleep 0.05
            during=$(sys_client_size "$id")
        done
        if [[ $during != "$before" ]]; then
            wm_settle "$id" 5 >/dev/null || true
            WM_GRIPS[$edge]=$off
            echo "$off"
            return 0
        fi
    done
    return 1
}

# wm_drag X Y DX DY [PAUSE]: presses button 1 at (X, Y), moves the pointer by (DX, DY) in ten steps
# and releases it. With PAUSE (seconds), the pointer rests that long half-way, holding the button,
# long enough for the clock's deferred correction to run in the middle of the drag.
wm_drag() {
    local x=$1 y=$2 dx=$3 dy=$4 pause=${5:-} i
    xdotool mousemove "$x" "$y"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x + i * dx / 10)) $((y + i * dy / 10))
        [[ -n $pause && $i == 5 ]] && sleep "$pause"
        sleep 0.03
    done
    sleep 0.1
    xdotool mouseup 1
}

# wm_title_point ID: screen point "X Y" in the middle of the title bar (the frame's top band);
# fails when the frame has none.
wm_title_point() {
    local l t w h top
    read -r l t w h <<<"$(wm_outer "$1")"
    read -r _ _ top _ <<<"$(sys_frame "$1")"
    ((top >= 10)) || return 1
    echo "$((l + w / 2)) $((t + top / 2))"
}

# wm_configures ID SECONDS: how many ConfigureNotify events the window gets in that time.
wm_configures() {
    timeout "$2" stdbuf -oL xev -id "$1" -event structure 2>/dev/null | grep -c '^ConfigureNotify' || true
}

# wm_expect CASE "L T W H" "L T W H": passes when the measured outer geometry (second) is the
# expected one (first), else reports both.
wm_expect() {
    if [[ $3 == "$2" ]]; then
        sys_pass "$1: outer geometry $3"
    else
        sys_fail "$1: outer geometry (left top width height) is $3, expected $2"
    fi
}
