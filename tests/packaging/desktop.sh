# What a task bar reads from the clock's windows on X11: the class part of WM_CLASS is the desktop
# entry's StartupWMClass, whatever name the program was started under, so the entry's name and
# icon are shown for it; the window carries its own icon and process id; the about box is a dialog
# transient for the clock, which task bars leave out without being told to skip it.
#
# usage: desktop.sh ORVANTA DESKTOP_FILE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/pkglib.sh"
readonly CLOCK=$1 DESKTOP=$2
readonly CAPTION='^Zovodivazora Orvanta$'
sys_begin desktop 60
sys_start_display

wm_class=$(pkg_desktop_key "$DESKTOP" StartupWMClass)
[[ -n $wm_class ]] || sys_die "$DESKTOP has no StartupWMClass"

# "INSTANCE CLASS" from WM_CLASS.
wm_class_of() { xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/.* = "\(.*\)", "\(.*\)"$/\1 \2/p' || true; }

# The same program started under another name: Qt would take the class from that name.
ln -s "$(realpath "$CLOCK")" "$SYS_WORK/another-name"
for run in "orvanta:$CLOCK" "another-name:$SYS_WORK/another-name"; do
    label=${run%%:*}
    sys_start_clock "${run#*:}"
    if ! window=$(sys_wait_window "$CAPTION" 15 own); then
        sys_fail "started as $label: no clock window"
        sys_stop_clock
        continue
    fi
    read -r instance class <<<"$(wm_class_of "$window")"
    [[ $class == "$wm_class" ]] && sys_pass "started as $label: WM_CLASS class '$class' is StartupWMClass" ||
        sys_fail "started as $label: WM_CLASS class '$class', StartupWMClass '$wm_class'"
    if [[ $label == orvanta ]]; then
        icons=$(xprop -id "$window" _NET_WM_ICON 2>/dev/null || true)
        grep -q 'Icon (32 x 32)' <<<"$icons" &&
            sys_pass "_NET_WM_ICON holds the 32 x 32 icon" || sys_fail "no 32 x 32 _NET_WM_ICON"
        pid=$(xprop -id "$window" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p' || true)
        [[ $pid == "$SYS_CLOCK_PID" ]] && sys_pass "_NET_WM_PID" || sys_fail "_NET_WM_PID '$pid', process $SYS_CLOCK_PID"

        # The about box: the menu's last item, opened on the right button's release.
        read -r x y w h <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $NF }
            /Absolute upper-left Y:/ { y = $NF } /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
            END { print x, y, w, h }')"
        before=$(xdotool search --onlyvisible --pid "$SYS_CLOCK_PID" 2>/dev/null | sort -n || true)
        xdotool mousemove $((x + 60)) $((y + 60))
        sleep 0.15
        xdotool click 3
        menu=""
        end=$(sys_deadline 3)
        while [[ -z $menu ]] && sys_before "$end"; do
            for id in $(xdotool search --onlyvisible --pid "$SYS_CLOCK_PID" 2>/dev/null || true); do
                grep -qx "$id" <<<"$before" || menu=$id
            done
            sleep 0.05
        done
        if [[ -z $menu ]]; then
            sys_fail "no menu on a right click"
        else
            read -r mx my mw mh <<<"$(xwininfo -id "$menu" | awk '/Absolute upper-left X:/ { x = $NF }
                /Absolute upper-left Y:/ { y = $NF } /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
                END { print x, y, w, h }')"
            xdotool mousemove $((mx + mw / 2)) $((my + mh * 7 / 8))
            sleep 0.15
            xdotool click 1
            if ! about=$(sys_wait_window '^A propos$' 5 own); then
                sys_fail "the about box did not open"
            else
                transient=$(xprop -id "$about" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p' || true)
                [[ -n $transient ]] && (( transient == window )) && sys_pass "about box: WM_TRANSIENT_FOR the clock" ||
                    sys_fail "about box: WM_TRANSIENT_FOR '$transient', clock $window"
                type=$(xprop -id "$about" _NET_WM_WINDOW_TYPE 2>/dev/null || true)
                grep -q '_NET_WM_WINDOW_TYPE_DIALOG' <<<"$type" &&
                    sys_pass "about box: dialog window type" || sys_fail "about box: not a dialog window type"
                read -r _ about_class <<<"$(wm_class_of "$about")"
                [[ $about_class == "$wm_class" ]] && sys_pass "about box: same WM_CLASS class" ||
                    sys_fail "about box: WM_CLASS class '$about_class'"
            fi
        fi
    fi
    sys_stop_clock
done
