# The window managers the real-window tests run under, sourced by lib.sh. Each one is started on
# the private display as its desktop starts it; ORVANTA_WM names the one a test runs under
# (openbox when unset). What differs between them on purpose is learnt from the running window
# manager by the tests, not listed here: this file only knows how to start each one, how to tell
# that it has taken over the display, and how to ask it for what a user would do with its own
# controls (freeing a tiled window).

# desktop_label WM: what users know the session as, for the test report.
desktop_label() {
    case $1 in
        openbox) echo "openbox" ;;
        mutter) echo "GNOME on X11 (mutter)" ;;
        kwin) echo "KDE on X11 (kwin_x11)" ;;
        xfwm4) echo "Xfce (xfwm4)" ;;
        marco) echo "MATE (marco)" ;;
        fluxbox) echo "fluxbox" ;;
        icewm) echo "IceWM" ;;
        i3) echo "i3 (tiling)" ;;
        mutter-wayland) echo "GNOME on Wayland (mutter, XWayland)" ;;
        *) return 1 ;;
    esac
}

# desktop_commands WM: the programs the window manager needs, for a clear message when missing.
desktop_commands() {
    case $1 in
        openbox) echo openbox ;;
        mutter) echo mutter ;;
        kwin) echo kwin_x11 ;;
        xfwm4) echo xfwm4 ;;
        marco) echo marco ;;
        fluxbox) echo fluxbox ;;
        icewm) echo icewm ;;
        i3) echo i3 i3-msg ;;
        mutter-wayland) echo mutter Xwayland ;;
    esac
}

# desktop_is_wayland WM: whether the session is a Wayland compositor that brings its own X server.
desktop_is_wayland() { [[ $1 == *-wayland ]]; }

# desktop_launch WM LOG [--replace]: starts the window manager on $DISPLAY in a process group of
# its own (sys_spawn), its output in LOG; sets SYS_SPAWNED to its process id. With --replace it
# takes over from the one running.
desktop_launch() {
    local wm=$1 log=$2 replace=${3:-}
    case $wm in
        openbox) sys_spawn "$log" openbox --sm-disable $replace ;;
        mutter) sys_spawn "$log" mutter --x11 --replace --sm-disable ;;
        kwin) sys_spawn "$log" env QT_QPA_PLATFORM=xcb kwin_x11 --replace ;;
        xfwm4) sys_spawn "$log" xfwm4 $replace ;;
        marco) sys_spawn "$log" marco --replace ;;
        fluxbox) sys_spawn "$log" fluxbox -no-slit -no-toolbar ;;
        icewm) sys_spawn "$log" icewm $replace ;;
        i3)
            # A configuration of its own: without one i3 opens its first-run dialog. Alt+F4 closes
            # the focused window, as on the other desktops.
            printf '%s\n' 'font pango:DejaVu Sans 8' 'bindsym Mod1+F4 kill' \
                'floating_modifier Mod1' >"$SYS_WORK/i3.config"
            sys_spawn "$log" i3 -c "$SYS_WORK/i3.config"
            ;;
        *) return 1 ;;
    esac
}

# desktop_wait_managed WM_PID SECONDS: waits until the window manager manages new windows: it has
# announced itself (_NET_SUPPORTING_WM_CHECK) and gives a freshly mapped window its WM_STATE.
desktop_wait_managed() {
    local pid=$1 end check probe probe_id="" ok=1
    end=$(sys_deadline "$2")
    until check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p') && [[ -n $check ]] &&
        xprop -id "$check" _NET_WM_NAME >/dev/null 2>&1; do
        sys_alive "$pid" && sys_before "$end" || return 1
        sleep 0.05
    done
    # Some announce themselves before they take windows; a probe window shows when they do.
    xclock -geometry 40x40+0+0 -name orvanta-wm-probe >/dev/null 2>&1 &
    probe=$!
    until [[ -n $probe_id ]] && xprop -id "$probe_id" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; do
        if ! sys_alive "$pid" || ! sys_before "$end"; then ok=0; break; fi
        [[ -n $probe_id ]] || probe_id=$(xdotool search --pid "$probe" 2>/dev/null | head -1 || true)
        sleep 0.05
    done
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    # KDE's key bindings (Alt+F4 among them) are served by kglobalaccel, which KWin starts through
    # the session bus.
    if ((ok)) && [[ ${SYS_WM:-} == kwin ]]; then
        until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel 2>/dev/null | grep -q 'boolean true'; do
            if ! sys_alive "$pid" || ! sys_before "$end"; then ok=0; break; fi
            sleep 0.05
        done
    fi
    ((ok))
}

# desktop_tiles: whether the window manager tiles new windows, deciding their place and size.
desktop_tiles() { [[ ${SYS_WM:-openbox} == i3 ]]; }

# desktop_free ID: asks a tiling window manager to let the window float, as its user would with
# the window manager's own command; nothing elsewhere.
desktop_free() {
    case ${SYS_WM:-openbox} in
        i3) i3-msg "[id=$1] floating enable" >/dev/null ;;
    esac
}

# desktop_tile ID: tiles the window as the window manager's user would: i3 tiles it again, GNOME
# puts it on the left half of the screen (Super+Left). Fails where the window manager has no
# tiling of its own, or where the key cannot reach it (see desktop_close_key).
desktop_tile() {
    case ${SYS_WM:-openbox} in
        i3) i3-msg "[id=$1] floating disable" >/dev/null ;;
        mutter) sys_key "$1" super+Left ;;
        *) return 1 ;;
    esac
}

# desktop_untile ID: the way back from desktop_tile.
desktop_untile() {
    case ${SYS_WM:-openbox} in
        i3) desktop_free "$1" ;;
        mutter) sys_key "$1" super+Down ;;
        *) return 1 ;;
    esac
}

# desktop_probe NAME GEOMETRY DEADLINE: maps a window of another program (xmessage, which takes
# the keyboard focus: KWin minimizes no other window) with that resource name, and waits until the
# window manager has framed it or DEADLINE (sys_deadline) passes; sets DESKTOP_PROBE_PID, and
# DESKTOP_PROBE_ID to its window, empty when it was not framed in time. The caller kills it.
desktop_probe() {
    local id=""
    xmessage -geometry "$2" -name "$1" probe >/dev/null 2>&1 &
    DESKTOP_PROBE_PID=$!
    until [[ -n $id ]] && sys_wait_framed "$id" 0.1; do
        sys_before "$3" || { id=""; break; }
        id=$(xdotool search --classname "^$1\$" 2>/dev/null | head -1 || true)
        sleep 0.05
    done
    DESKTOP_PROBE_ID=$id
}

# desktop_iconifies: whether the window manager iconifies a window that asks to be (a tiling one
# such as i3 has no iconic state). Learnt once per display from a window of another program.
desktop_iconifies() {
    if [[ -z ${SYS_ICONIFIES:-} ]]; then
        local probe id end
        SYS_ICONIFIES=no
        end=$(sys_deadline 5)
        desktop_probe orvanta-iconify-probe +0+0 "$end"
        probe=$DESKTOP_PROBE_PID id=$DESKTOP_PROBE_ID
        if [[ -n $id ]]; then
            xdotool windowminimize "$id" 2>/dev/null || true
            end=$(sys_deadline 2)
            until xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; do
                sys_before "$end" || break
                sleep 0.05
            done
            xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && SYS_ICONIFIES=yes
        fi
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
    fi
    [[ $SYS_ICONIFIES == yes ]]
}

# desktop_raises: whether the window manager raises a window asked to (an activation and a raise
# request, as task bars send); fluxbox ignores both. Learnt once per display from two windows of
# another program.
desktop_raises() {
    if [[ -z ${SYS_RAISES:-} ]]; then
        local first second a b end
        SYS_RAISES=no
        end=$(sys_deadline 5)
        desktop_probe orvanta-raise-probe-a +0+0 "$end"
        first=$DESKTOP_PROBE_PID a=$DESKTOP_PROBE_ID
        desktop_probe orvanta-raise-probe-b +20+20 "$end"
        second=$DESKTOP_PROBE_PID b=$DESKTOP_PROBE_ID
        if [[ -n $a && -n $b ]]; then
            desktop_free "$a"
            desktop_free "$b"
            xdotool windowactivate "$a" 2>/dev/null || true
            xdotool windowraise "$a" 2>/dev/null || true
            until desktop_stacked_above "$a" "$b"; do
                sys_before "$end" || break
                sleep 0.05
            done
            desktop_stacked_above "$a" "$b" && SYS_RAISES=yes
        fi
        kill "$first" "$second" 2>/dev/null || true
        wait "$first" "$second" 2>/dev/null || true
    fi
    [[ $SYS_RAISES == yes ]]
}

# desktop_stacked_above A B: whether the window manager stacks A above B.
desktop_stacked_above() {
    local id n=0 pa=0 pb=0
    for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ,); do
        n=$((n + 1))
        ((id == $1)) && pa=$n
        ((id == $2)) && pb=$n
    done
    ((pa && pb && pa > pb))
}

# desktop_takes_test_input: whether the window manager sees the pointer and keys the tests inject
# (XTEST). A Wayland compositor reads its own input devices; what is injected into XWayland
# reaches only X clients, so its frames and bindings cannot be worked from outside.
desktop_takes_test_input() { ! desktop_is_wayland "${SYS_WM:-openbox}"; }

# desktop_close_key ID: Alt+F4 in the window, the close binding of every desktop here (see
# sys_close_key). In a Wayland session the compositor owns the key bindings and input injected
# into XWayland never reaches it, so the close request its binding makes is sent instead.
desktop_close_key() {
    if desktop_is_wayland "${SYS_WM:-openbox}"; then
        wmctrl -i -c "$1"
    else
        # The caller checks what became of the window.
        sys_close_key "$1" alt+F4 || true
    fi
}
