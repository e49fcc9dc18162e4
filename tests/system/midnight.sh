# The date is written again when the minute changes, not only at the first tick: started shortly
# before midnight on Tuesday 31 March, the clock must show Wednesday 1 a few seconds later.
#
# usage: midnight.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
readonly WEEKDAY_WINDOW="231 254 258 269" DAY_WINDOW="281 254 301 269"
sys_begin midnight 60
sys_start_display

# "COUNT LEFTMOST RIGHTMOST MASK" of the dark pixels in a date window of a screenshot.
date_text() {
    # shellcheck disable=SC2086
    sys_dark_region "$1" $(sys_picture_box $size $2)
}

# The clock starts at 23:59:54 and runs on from there.
sys_start_clock_at "@2026-03-31 23:59:54" "$CLOCK"
id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || {
    sys_fail "no clock window within 10 s"
    exit 1
}

# date_shot NAME SECONDS PREDICATE: screenshots until PREDICATE (a function reading COUNT LO HI DAY
# WEEKDAY) holds, each time the window has changed; fails when the time runs out.
date_shot() {
    local end digest=none
    end=$(sys_deadline "$2")
    while :; do
        size=$(sys_client_size "$id")
        png=$(sys_shot "$id" "$1")
        read -r count lo hi day <<<"$(date_text "$png" "$DAY_WINDOW")"
        read -r _ _ _ weekday_now <<<"$(date_text "$png" "$WEEKDAY_WINDOW")"
        "$3" && return 0
        sys_before "$end" || return 1
        digest=$(desk_print digest "$png" all)
        desk wait-changed "$id" "$SYS_WORK/$1-next.png" "$(sys_left "$end")" all "$digest" || true
    done
}

shown() { ((count > 0)); }
turned() { ((count > 0 && hi - lo + 1 < width)) && [[ $weekday_now != "$weekday" ]]; }

date_shot before 4 shown || { sys_fail "no day shown within 4 s ($png)"; exit 1; }
weekday=$weekday_now
width=$((hi - lo + 1))

# Past midnight the day must turn from two digits to one, and the weekday change.
if ! date_shot after 10 turned; then
    sys_fail "10 s after 31 March (day $width px wide) the date has not turned: day $((hi - lo + 1)) px wide, weekday $([[ $weekday_now == "$weekday" ]] && echo unchanged || echo changed) ($png)"
    exit 1
fi
sys_pass "the date turned from 31 to 1 at midnight"
