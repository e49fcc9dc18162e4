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
        kwin-wayland) echo "KDE on Wayland (kwin_wayland, XWayland)" ;;
        sway) echo "sway (tiling, Wayland)" ;;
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
        kwin-wayland) echo kwin_wayland Xwayland ;;
        sway) echo sway swaymsg Xwayland xhost setpriv ;;
    esac
}

# desktop_is_wayland WM: whether the session is a Wayland compositor that brings its own X server.
desktop_is_wayland() { [[ $1 == *-wayland || $1 == sway ]]; }

# desktop_launch WM LOG [--replace]: starts the window manager on $DISPLAY in a process group of
# its own (sys_spawn), its output in LOG; sets SYS_SPAWNED to its process id. With --replace it
# takes over from the one running. A Wayland compositor is started on a screen of its own, with
# XWayland, its Wayland socket named $WAYLAND_DISPLAY.
desktop_launch() {
    local wm=$1 log=$2 replace=${3:-}
    case $wm in
        openbox)
            # Openbox's own settings, but for the animation of iconifying and restoring: it moves
            # the frame over several steps with nothing telling when it ends, and the tests read
            # where a restored window is.
            sed 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' \
                /etc/xdg/openbox/rc.xml >"$SYS_WORK/openbox-rc.xml"
            sys_spawn "$log" openbox --sm-disable --config-file "$SYS_WORK/openbox-rc.xml" $replace
            ;;
        mutter) sys_spawn "$log" mutter --x11 --replace --sm-disable ;;
        kwin) sys_spawn "$log" env QT_QPA_PLATFORM=xcb kwin_x11 --replace ;;
        xfwm4) sys_spawn "$log" xfwm4 $replace ;;
        marco) sys_spawn "$log" marco --replace ;;
        fluxbox)
            # No wallpaper: its setter, missing here, says so in a window over the middle of
            # the screen. No double clicks: the tests press faster than a person would, and
            # fluxbox takes any two presses within a quarter of a second for one, the second on
            # the title bar shading the window.
            mkdir -p "$HOME/.fluxbox"
            echo 'background: none' >"$HOME/.fluxbox/overlay"
            # (The default init ends without a newline.)
            { cat /etc/X11/fluxbox/init && printf '\n%s\n' 'session.doubleClickInterval: 0'; } \
                >"$HOME/.fluxbox/init"
            sys_spawn "$log" fluxbox
            ;;
        icewm) sys_spawn "$log" icewm $replace ;;
        i3)
            # A configuration of its own: without one i3 opens its first-run dialog. Alt+F4 closes
            # the focused window, as on the other desktops.
            printf '%s\n' 'font pango:DejaVu Sans 8' 'bindsym Mod1+F4 kill' \
                'floating_modifier Mod1' >"$SYS_WORK/i3.config"
            sys_spawn "$log" i3 -c "$SYS_WORK/i3.config"
            ;;
        mutter-wayland)
            sys_spawn "$log" mutter --wayland --headless --virtual-monitor 1280x1024 \
                --wayland-display="$WAYLAND_DISPLAY"
            ;;
        kwin-wayland)
            local kwin
            kwin=$(command -v kwin_wayland)
            # Debian gives kwin_wayland a file capability (to raise its own limits); where the
            # capability is not allowed, as in a sandbox, the kernel refuses to run it at all. A
            # copy carries none, and keeps the name KWin's own Qt platform plugin asks for.
            if ! "$kwin" --version >/dev/null 2>&1; then
                mkdir -p "$SYS_WORK/kwin-bin"
                cp "$kwin" "$SYS_WORK/kwin-bin/kwin_wayland"
                kwin=$SYS_WORK/kwin-bin/kwin_wayland
            fi
            sys_spawn "$log" "$kwin" --virtual --width 1280 --height 1024 --xwayland \
                --no-lockscreen --socket "$WAYLAND_DISPLAY"
            ;;
        sway)
            # A Wayland compositor, started by sys_try_sway rather than on an X display. sway will
            # not run as root: it runs as nobody, with a runtime folder of its own, headless and
            # drawing into memory. Its configuration alone (no bar), and a line that, once its
            # XWayland is up, lets the tests' clients (root's) in and says where sway listens.
            # The folder is one of its own in /tmp, since nobody may not reach into the checkout
            # (a clone in a folder of mode 700), linked from the scratch folder, whose end removes
            # it (desktop_forget).
            desktop_forget "$SYS_WORK"
            local runtime
            runtime=$(mktemp -d /tmp/orvanta-sway.XXXXXX)
            chown nobody:nogroup "$runtime"
            ln -s "$runtime" "$SYS_WORK/sway-runtime"
            # (sway runs an exec line with sh -c; a comma or semicolon would end its command.)
            printf '%s\n' 'xwayland enable' 'output HEADLESS-1 resolution 1280x1024' \
                "exec xhost +si:localuser:root >/dev/null && printenv DISPLAY SWAYSOCK >$runtime/ready && mv $runtime/ready $runtime/listening" \
                >"$runtime/sway.config"
            chown nobody:nogroup "$runtime/sway.config"
            sys_spawn "$log" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
                WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
                setpriv --reuid=nobody --regid=nogroup --clear-groups \
                sway -c "$runtime/sway.config"
            ;;
        *) return 1 ;;
    esac
}

# desktop_forget FOLDER: removes what a window manager started for the scratch folder keeps
# outside it (sway's runtime folder), once nothing runs there any more.
desktop_forget() {
    if [[ -L $1/sway-runtime ]]; then
        rm -rf "$(readlink "$1/sway-runtime")"
        rm -f "$1/sway-runtime"
    fi
}

# desktop_wait_managed WM_PID SECONDS: waits until the window manager manages new windows: it has
# announced itself (_NET_SUPPORTING_WM_CHECK) and gives a freshly mapped window its WM_STATE
# (some announce themselves before they take windows), and answers a round trip (desktop_raise and
# other waits for its answer would otherwise last their whole limit).
desktop_wait_managed() {
    local pid=$1 end
    end=$(sys_deadline "$2")
    desk wait-managed "$2" || return 1
    desk wm-sync 5 ||
        { sys_log "the window manager does not answer a round trip (desk wm-sync)"; return 1; }
    # KDE's key bindings (Alt+F4 among them) are served by kglobalaccel, which KWin starts through
    # the session bus.
    if [[ ${SYS_WM:-} == kwin ]]; then
        until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel 2>/dev/null | grep -q 'boolean true'; do
            sys_alive "$pid" && sys_before "$end" || return 1
            sleep 0.1
        done
    fi
    sys_alive "$pid"
}

# desktop_frames: whether the window manager puts each window in a frame window of its own. sway
# draws its title bars on the Wayland side: its X windows stay children of the root.
desktop_frames() { [[ ${SYS_WM:-openbox} != sway ]]; }

# desktop_tiles: whether the window manager tiles new windows, deciding their place and size.
desktop_tiles() { [[ ${SYS_WM:-openbox} == i3 || ${SYS_WM:-openbox} == sway ]]; }

# desktop_free ID: asks a tiling window manager to let the window float, as its user would with
# the window manager's own command, and waits for the window manager to configure the window;
# nothing elsewhere.
desktop_free() {
    case ${SYS_WM:-openbox} in
        i3 | sway) desktop_i3_command "$1" "floating enable" ;;
    esac
}

# desktop_i3_command ID COMMAND: an i3 command for the window (sway takes the same, the window
# named by its X11 id), which changes its geometry; returns once the window has been configured
# (or after 2 s, for a command that changed nothing).
desktop_i3_command() {
    local mark
    mark=$(desk_print configures "$1")
    if [[ ${SYS_WM:-openbox} == sway ]]; then
        desktop_sway_knows "$1" 5 || sys_log "sway did not take window $1 within 5 s"
        swaymsg "[id=$1] $2" >/dev/null
    else
        i3-msg "[id=$1] $2" >/dev/null
    fi
    desk wait-configured "$1" "$mark" 2 || true
}

# desktop_sway_knows ID SECONDS: waits until sway has the window among its own: it takes the X
# window's map at once, and the window as its own only once XWayland has given it its surface,
# which on a loaded machine can be a while later; until then a command naming it finds nothing.
# Woken by sway's window events.
desktop_sway_knows() {
    local end
    end=$(sys_deadline "$2")
    until swaymsg -t get_tree | grep -q "\"window\": $1,"; do
        sys_before "$end" || return 1
        # The event may come between the look and the subscription: a short limit.
        timeout 0.5 swaymsg -t subscribe '["window"]' >/dev/null 2>&1 || true
    done
}

# desktop_centres_requests: whether the window manager centres a floating window's client area on
# the screen whenever its program asks for a size (sway): the place is then the window manager's.
desktop_centres_requests() { [[ ${SYS_WM:-openbox} == sway ]]; }

# desktop_move ID X Y: moves the window there as a program asks (a configure request), or, under
# sway, which centres a floating window on every request of its program and moves it only at its
# user's command, with that command: the frame's corner goes there.
desktop_move() {
    if [[ ${SYS_WM:-openbox} == sway ]]; then
        desktop_sway_knows "$1" 5 || sys_log "sway did not take window $1 within 5 s"
        swaymsg "[id=$1] move absolute position $2 $3" >/dev/null
    else
        xdotool windowmove "$1" "$2" "$3"
    fi
}

# desktop_tile ID: tiles the window as the window manager's user would: i3 tiles it again, GNOME
# puts it on the left half of the screen (Super+Left). Fails where the window manager has no
# tiling of its own, or where the key cannot reach it (see desktop_close_key).
desktop_tile() {
    case ${SYS_WM:-openbox} in
        i3 | sway) desktop_i3_command "$1" "floating disable" ;;
        mutter) sys_key "$1" super+Left ;;
        *) return 1 ;;
    esac
}

# desktop_untile ID: the way back from desktop_tile.
desktop_untile() {
    case ${SYS_WM:-openbox} in
        i3 | sway) desktop_free "$1" ;;
        mutter) sys_key "$1" super+Down ;;
        *) return 1 ;;
    esac
}

# desktop_probe NAME GEOMETRY SECONDS: maps a window of another program (xmessage, which takes
# the keyboard focus: KWin minimizes no other window) with that resource name, and waits until the
# window manager has framed it; sets DESKTOP_PROBE_PID, and DESKTOP_PROBE_ID to its window, empty
# when it was not framed in time. The caller kills it.
desktop_probe() {
    local end
    end=$(sys_deadline "$3")
    xmessage -geometry "$2" -name "$1" probe >/dev/null 2>&1 &
    DESKTOP_PROBE_PID=$!
    DESKTOP_PROBE_ID=""
    desk wait-find "$3" "instance=^$1\$" || return 0
    local id=$DESK_REPLY
    sys_wait_framed "$id" "$(sys_left "$end")" && DESKTOP_PROBE_ID=$id
}

# desktop_iconifies: whether the window manager iconifies a window that asks to be, as it says in
# the actions it supports (_NET_WM_ACTION_MINIMIZE); a tiling one such as i3 has no iconic state.
desktop_iconifies() { desk supported _NET_WM_ACTION_MINIMIZE && [[ $DESK_REPLY == yes ]]; }

# desktop_keeps_above: whether the window manager keeps windows above others on request, as it
# says (_NET_WM_STATE_ABOVE among what it supports); sway does not, and writes a window's state
# anew without it.
desktop_keeps_above() { desk supported _NET_WM_STATE_ABOVE && [[ $DESK_REPLY == yes ]]; }

# desktop_maximizes: whether the window manager maximizes windows, as it says (a tiling one does
# not).
desktop_maximizes() { desk supported _NET_WM_ACTION_MAXIMIZE_VERT && [[ $DESK_REPLY == yes ]]; }

# desktop_raises: whether the window manager raises a window asked to (an activation and a raise
# request, as task bars send); fluxbox ignores both. Learnt once per display from two windows of
# another program, once the window manager has handled the requests.
desktop_raises() {
    if [[ -z ${SYS_RAISES:-} ]]; then
        local first second a b
        SYS_RAISES=no
        desktop_probe orvanta-raise-probe-a +0+0 5
        first=$DESKTOP_PROBE_PID a=$DESKTOP_PROBE_ID
        desktop_probe orvanta-raise-probe-b +20+20 5
        second=$DESKTOP_PROBE_PID b=$DESKTOP_PROBE_ID
        if [[ -n $a && -n $b ]]; then
            desktop_free "$a"
            desktop_free "$b"
            desktop_raise "$a"
            desk wait-above "$a" "$b" 0 && SYS_RAISES=yes
        fi
        kill "$first" "$second" 2>/dev/null || true
        wait "$first" "$second" 2>/dev/null || true
    fi
    [[ $SYS_RAISES == yes ]]
}

# desktop_raise ID: the user brings the window to the front, as a task bar does: an activation
# request, and a raise request for window managers that refuse to raise on an activation made just
# after the user worked another window; returns once the window manager has handled both.
desktop_raise() {
    xdotool windowactivate "$1" 2>/dev/null || true
    xdotool windowraise "$1" 2>/dev/null || true
    desk wm-sync 5 || sys_log "the window manager did not answer a round trip within 5 s"
}

# desktop_stacked_above A B: whether the window manager stacks A above B.
desktop_stacked_above() { desk wait-above "$1" "$2" 0; }

# desktop_takes_test_input: whether the window manager sees the pointer and keys the tests inject
# (XTEST). A Wayland compositor reads its own input devices; what is injected into XWayland
# reaches only X clients, so its frames and bindings cannot be worked from outside.
desktop_takes_test_input() { ! desktop_is_wayland "${SYS_WM:-openbox}"; }

# desktop_close_request ID: the window manager's close request for the window, as its title bar's
# close button or its task bar sends it (_NET_CLOSE_WINDOW); sway takes none from other clients,
# and its own kill command, which its key binding and its users run, closes the window instead.
desktop_close_request() {
    if [[ ${SYS_WM:-openbox} == sway ]]; then
        desktop_sway_knows "$1" 5 || sys_log "sway did not take window $1 within 5 s"
        swaymsg "[id=$1] kill" >/dev/null
    else
        wmctrl -i -c "$1"
    fi
}

# desktop_double_clicks: whether the window manager acts on a double click. The session's fluxbox
# does not (see desktop_launch): it took the tests' quick presses for double clicks.
desktop_double_clicks() { [[ ${SYS_WM:-openbox} != fluxbox ]]; }

# desktop_close_key ID: Alt+F4 in the window, the close binding of every desktop here (see
# sys_close_key). In a Wayland session the compositor owns the key bindings and input injected
# into XWayland never reaches it, so the close request its binding makes is sent instead.
desktop_close_key() {
    if [[ ${SYS_WM:-openbox} == sway ]]; then
        # Its binding runs its kill command.
        desktop_close_request "$1"
    elif desktop_is_wayland "${SYS_WM:-openbox}"; then
        wmctrl -i -c "$1"
    else
        # The caller checks what became of the window.
        sys_close_key "$1" alt+F4 || true
    fi
}
