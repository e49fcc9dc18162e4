# What a task bar reads from the clock's windows on X11: the class part of WM_CLASS is the desktop
# entry's StartupWMClass, whatever name the program was started under, so the entry's name and
# icon are shown for it; the window carries its own icon and process id; the about box is a dialog
# transient for the clock, which task bars leave out without being told to skip it.
#
# usage: desktop.sh ORVANTA DESKTOP_FILE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/pkglib.sh"
source "$(dirname "$0")/../menu/menu.sh"
readonly CLOCK=$1 DESKTOP=$2
readonly CAPTION=$MENU_CAPTION
sys_begin desktop 60
sys_start_display

wm_class=$(pkg_desktop_key "$DESKTOP" StartupWMClass)
[[ -n $wm_class ]] || sys_die "$DESKTOP has no StartupWMClass"

# "INSTANCE CLASS" from WM_CLASS.
wm_class_of() { desk_print class "$1" || true; }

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
        [[ " $(desk_print icon-sizes "$window") " == *" 32x32 "* ]] &&
            sys_pass "_NET_WM_ICON holds the 32 x 32 icon" || sys_fail "no 32 x 32 _NET_WM_ICON"
        pid=$(desk_print cardinals "$window" _NET_WM_PID || true)
        [[ $pid == "$SYS_CLOCK_PID" ]] && sys_pass "_NET_WM_PID" || sys_fail "_NET_WM_PID '$pid', process $SYS_CLOCK_PID"

        # The about box: the menu's last item, opened on the right button's release.
        read -r px py <<<"$(menu_at "$window" 60 60)"
        if menu_open_choose "$px" "$py" 3 1 "about box"; then
            if ! about=$(sys_wait_window '^A propos$' 5 own); then
                sys_fail "the about box did not open"
            else
                transient=$(desk_print window-property "$about" WM_TRANSIENT_FOR || true)
                [[ -n $transient ]] && ((transient == window)) && sys_pass "about box: WM_TRANSIENT_FOR the clock" ||
                    sys_fail "about box: WM_TRANSIENT_FOR '$transient', clock $window"
                [[ " $(desk_print atoms "$about" _NET_WM_WINDOW_TYPE) " == *" _NET_WM_WINDOW_TYPE_DIALOG "* ]] &&
                    sys_pass "about box: dialog window type" || sys_fail "about box: not a dialog window type"
                read -r _ about_class <<<"$(wm_class_of "$about")"
                [[ $about_class == "$wm_class" ]] && sys_pass "about box: same WM_CLASS class" ||
                    sys_fail "about box: WM_CLASS class '$about_class'"
            fi
        fi
    fi
    sys_stop_clock
done
