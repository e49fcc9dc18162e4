# Scale settings Qt cannot draw at (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS): the clock says so
# in one line on stderr, naming the variable and its value, and runs at scale 1: its window is made
# at the design size and the hands are drawn. A usable factor is still honoured: the window is
# made that many times larger, and nothing is said.
#
# usage: scale.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1
sys_begin scale 120
sys_start_display
read -r design_w design_h _ <<<"$(sys_dial --design)"

# QT_SCALE_FACTOR | QT_SCREEN_SCALE_FACTORS ("-": not set) | the variable warned of (none: "-") |
# the scale the window is made at
readonly CASES=(
    "0|-|QT_SCALE_FACTOR|1"
    "-1|-|QT_SCALE_FACTOR|1"
    "nan|-|QT_SCALE_FACTOR|1"
    "inf|-|QT_SCALE_FACTOR|1"
    "1e308|-|QT_SCALE_FACTOR|1"
    "1000|-|QT_SCALE_FACTOR|1"
    "garbage text|-|QT_SCALE_FACTOR|1"
    "-|inf|QT_SCREEN_SCALE_FACTORS|1"
    "-|screen-a=2;screen-b=0|QT_SCREEN_SCALE_FACTORS|1"
    "2|-|-|2"
    "-|2|-|2"
    # Together above the largest scale: the screens' factors go, the global one stays.
    "2|4.5|QT_SCREEN_SCALE_FACTORS|2"
)
for case in "${CASES[@]}"; do
    IFS='|' read -r global screens warned scale <<<"$case"
    settings=()
    [[ $global == - ]] || settings+=("QT_SCALE_FACTOR=$global")
    [[ $screens == - ]] || settings+=("QT_SCREEN_SCALE_FACTORS=$screens")
    name="${settings[*]}"
    sys_start_clock "${settings[@]}" "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10 own); then
        sys_wait_clock_exit 0
        sys_fail "$name: no clock window within 10 s${SYS_CLOCK_RC:+; the clock ended with code $SYS_CLOCK_RC}"
        rob_stop_clock
        continue
    fi
    created=$(sys_created_size "$id") || created="unknown"
    expected="$((design_w * scale)) $((design_h * scale))"
    if [[ $created == "$expected" ]]; then
        sys_pass "$name: the window is made at $created, scale $scale"
    else
        sys_fail "$name: the window is made at $created, expected $expected (scale $scale)"
    fi
    # At scale 1 the clock runs as usual. A scaled window is not looked at further, and goes at
    # once: the width rule takes the server's sizes for its own and grows it at every turn.
    if ((scale == 1)); then
        desk wait-pixels "$id" "$SYS_WORK/hands.png" 5 dial:60 40 0 0 0 255 255 0 ||
            sys_fail "$name: no hands drawn within 5 s ($SYS_WORK/hands.png)"
    fi
    rob_stop_clock
    lines=$(awk 'END { print NR }' "$SYS_WORK/clock.stderr")
    if [[ $warned == - ]]; then
        [[ $lines == 0 ]] || sys_fail "$name: the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
    else
        said=$(head -n 1 "$SYS_WORK/clock.stderr")
        value=$screens
        [[ $warned == QT_SCALE_FACTOR ]] && value=$global
        if [[ $lines != 1 ]]; then
            sys_fail "$name: $lines lines on stderr, expected one warning: $(head -c 600 "$SYS_WORK/clock.stderr")"
        elif [[ $said != "orvanta.shell: $warned=\"$value\" ignored: "* ]]; then
            sys_fail "$name: the warning does not name $warned and its value: $said"
        else
            sys_pass "$name: $said"
        fi
    fi
done
