# The wall clock changes under the running clock: set forward or back by the user or by time
# synchronisation, and the daylight-saving changes of the local time. Within one tick the clock
# must show the new time and date exactly as a clock started afresh at that moment would: same
# hands, same date windows, nothing left of what was shown before.
#
# usage: clock_changes.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1 PROBE=$2
sys_begin clock_changes 150
sys_start_display

# A tick comes at most 1.005 s after any moment; the rest is for screenshots on a busy machine.
# Far below a minute: a date left for the next minute to correct cannot pass.
readonly ONE_TICK=3

# name | running from | set to (and held there, so the screen can be compared with a fresh start)
# The hands of every time stay clear of the date windows, at 3 o'clock, and of each other.
readonly JUMPS=(
    "forward one day|2026-03-14 10:09:25|2026-03-15 10:09:35"
    "back one hour|2026-03-15 10:09:25|2026-03-15 09:09:35"
    "back across midnight|2026-03-15 00:08:25|2026-03-14 23:50:35"
    "across a month end|2026-01-31 23:50:25|2026-02-01 00:08:35"
)

hms() { IFS=: read -r h m s <<<"${1#* }"; h=$((10#$h)) m=$((10#$m)) s=$((10#$s)); }

rc_file=$SYS_WORK/faketime.rc
for case in "${JUMPS[@]}"; do
    IFS='|' read -r name from to <<<"$case"
    slug=${name// /-}
    rob_reference "ref_${slug//-/_}" "$PROBE" "$to"
    ref_png_var=ref_${slug//-/_}_png ref_size_var=ref_${slug//-/_}_size
    ref_png=${!ref_png_var} ref_size=${!ref_size_var}

    rob_set_clock "$rc_file" "@$from"
    started=$(sys_now)
    rob_start_clock_file "$rc_file" "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10); then
        sys_fail "$name: no clock window within 10 s"
        rob_stop_clock
        continue
    fi
    hms "$from"
    if ! ROB_SHOT_NAME=$slug-before rob_wait_hands "$PROBE" "$id" "$h" "$m" "$s@$started" 10; then
        sys_fail "$name: before the change the clock does not show $from: $ROB_MISSING ($ROB_PNG)"
        rob_stop_clock
        continue
    fi
    before_png=$ROB_PNG before_size=$ROB_SIZE
    # The comparison below must be able to see the old date, or it proves nothing.
    if [[ ${from% *} != "${to% *}" ]] && rob_same_date_area "$before_png" "$before_size" "$ref_png" "$ref_size" >/dev/null; then
        sys_die "$name: the date windows of ${from% *} and ${to% *} look the same ($before_png, $ref_png)"
    fi

    rob_set_clock "$rc_file" "$to"
    t0=$(sys_now)
    png=$SYS_WORK/$slug-after.png
    desk wait-same "$id" "$png" "$ONE_TICK" "$ref_png" || true
    size=$(sys_client_size "$id")
    took=$(sys_elapsed "$t0")

    hms "$to"
    missing=$(rob_hands_missing "$PROBE" "$png" "$size" "$h" "$m" "$s")
    if [[ -n $missing ]]; then
        sys_fail "$name: ${took} s after the clock was set to $to the hands do not show it: $missing($png)"
    else
        sys_pass "$name: hands at ${to#* } after the change"
    fi
    if why=$(rob_same_date_area "$png" "$size" "$ref_png" "$ref_size"); then
        sys_pass "$name: date windows as a fresh start on ${to% *} shows them"
    else
        stale=""
        rob_same_date_area "$png" "$size" "$before_png" "$before_size" >/dev/null &&
            stale="; they still show the date of $from, as before the change"
        sys_fail "$name: ${took} s after the clock was set from $from to $to the date windows differ from a fresh start at $to: $why$stale (after the change: $png, fresh start: $ref_png)"
    fi
    if [[ -z $missing && -z $why ]]; then
        if [[ $size == "$ref_size" ]] && rob_identical "$png" "$ref_png"; then
            sys_pass "$name: the whole face is as a fresh start shows it, ${took} s after the change"
        else
            sys_fail "$name: hands and date are right but $(rob_differing "$png" "$ref_png") pixels of the face differ from a fresh start at $to (client $size, fresh $ref_size): something of $from is left ($png, $ref_png)"
        fi
    fi
    rob_stop_clock
done

# Daylight saving in Paris: the clock runs across the change and its hands follow the local time.
# name | UTC second of the change | local hour:minute just before | just after
readonly DST=(
    "spring forward|2026-03-29 01:00:00|1 59|3 0"
    "autumn back|2026-10-25 01:00:00|2 59|2 0"
)
[[ -e /usr/share/zoneinfo/Europe/Paris ]] || sys_die "no time zone data for Europe/Paris (package tzdata)"
for case in "${DST[@]}"; do
    IFS='|' read -r name change before after <<<"$case"
    slug=${name// /-}
    change_s=$(TZ=UTC date -d "$change" +%s)
    # Started 8 s early: long enough to see the hour before, short enough to keep the test brief.
    started=$(sys_now)
    sys_start_clock_at "@$((change_s - 8))" FAKETIME_FMT=%s TZ=Europe/Paris "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10); then
        sys_fail "$name: no clock window within 10 s"
        rob_stop_clock
        continue
    fi
    read -r h m <<<"$before"
    if ! ROB_SHOT_NAME=$slug-before rob_wait_hands "$PROBE" "$id" "$h" "$m" "52@$started" 10; then
        sys_fail "$name: before the change the hands do not show $(printf %02d:%02d "$h" "$m") local time: $ROB_MISSING ($ROB_PNG)"
        rob_stop_clock
        continue
    fi
    read -r h m <<<"$after"
    if ROB_SHOT_NAME=$slug-after rob_wait_hands "$PROBE" "$id" "$h" "$m" "0@$(sys_later "$started" 8)" 12; then
        sys_pass "$name: $(printf %02d:%02d "${before% *}" "${before#* }") then $(printf %02d:%02d "$h" "$m") local time"
    else
        sys_fail "$name: after $change UTC the hands do not show $(printf %02d:%02d "$h" "$m") local time: $ROB_MISSING ($ROB_PNG)"
    fi
    rob_stop_clock
done
