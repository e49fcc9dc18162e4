# A long run, accelerated: the clock runs across midnight with its wall clock and its monotonic
# clock both sped up, so that its one-second timer fires many times per real second. Over the run
# the date must be written exactly once per simulated minute (the test build traces each write),
# resident memory must stay flat, nothing may appear on stderr, and at the end the date windows
# must look as a fresh start shows them and SIGTERM must still end the clock with code 0.
#
# Speeding up works through libfaketime's poll() wrapper, which divides the timeout by the rate:
# Qt's default (GLib) event loop waits in poll(), so its timers follow the faked monotonic clock.
# ppoll() timeouts under one second are not divided: with QT_NO_GLIB=1 (Qt's own loop, ppoll)
# the ticks come about once per real second and minutes are skipped. The clock starts at real
# speed and is sped up once its window is up: mapping the window and loading the first font block
# the event loop for one to three real seconds on a busy machine, minutes at x60.
#
# usage: soak.sh ORVANTA DIALPROBE
# environment (tools/soak/soak.sh sets them for the two-day run):
#   ORVANTA_SOAK_FROM     simulated start, default "2026-03-14 23:30:00"
#   ORVANTA_SOAK_MINUTES  simulated minutes to run, default 60 (across midnight)
#   ORVANTA_SOAK_RATE     speed-up, default 60 (a tick every ~17 ms real)
#   ORVANTA_SOAK_RSS_KIB  allowed growth of resident memory after the warm-up, default 1024

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1 PROBE=$2
readonly FROM=${ORVANTA_SOAK_FROM:-2026-03-14 23:30:00}
readonly MINUTES=${ORVANTA_SOAK_MINUTES:-60}
readonly RATE=${ORVANTA_SOAK_RATE:-60}
readonly RSS_BOUND=${ORVANTA_SOAK_RSS_KIB:-1024}
readonly REAL_SECONDS=$((MINUTES * 60 / RATE))
sys_begin soak $((REAL_SECONDS * 3 / 2 + 90))
sys_start_display

from_s=$(TZ=UTC date -d "$FROM" +%s)
until_s=$((from_s + MINUTES * 60))
last_day=$(TZ=UTC date -d "@$until_s" +%F)

# What the date windows must show at the end, from a clock started afresh on the last day, before
# the soak's window is up (two windows would cover each other on screen).
rob_reference fresh "$PROBE" "$last_day 10:08:40"

speed=$SYS_WORK/faketime.rc
rob_set_clock "$speed" "@$(TZ=UTC date -d "@$((from_s - 60))" '+%F %T')"
# The monotonic clock follows the rate too, or the one-second timer would still wait a real second.
rob_start_clock_file "$speed" FAKETIME_DONT_FAKE_MONOTONIC=0 "$CLOCK"
id=$(sys_wait_window '^Zovodivazora Orvanta$' 20) || sys_die "no clock window within 20 s"
sys_wait_lines "$SYS_TRACE" "date " 1 10 ||
    sys_die "no date write traced within 10 s of the window: is $CLOCK the clock with the test hooks?"
# Sped up once the window is up, framed, its width settled and its hands drawn.
sys_wait_framed "$id" 10 || sys_die "the window manager did not frame the clock within 10 s"
sys_settle "$id" 10 >/dev/null || sys_die "the clock's width did not settle within 10 s"
desk wait-pixels "$id" "$SYS_WORK/started.png" 5 dial:60 40 0 0 0 255 255 0 || sys_die "no hands drawn within 5 s"
rob_set_clock "$speed" "@$FROM x$RATE"
started=$(sys_now)
# The date writes alone, one local time a line, out of the clock's trace.
trace=$SYS_WORK/date-writes
date_writes() { sed -n 's/^date //p' "$SYS_TRACE" >"$trace"; }

# Resident memory every two real seconds, with the simulated time reached: "SECONDS LINES KIB".
samples=$SYS_WORK/rss
: >"$samples"
end=$(sys_deadline $((REAL_SECONDS * 3 / 2 + 30)))
while :; do
    kill -0 "$SYS_CLOCK_PID" 2>/dev/null || break
    rss=$(rob_rss "$SYS_CLOCK_PID")
    date_writes
    [[ -n $rss ]] && printf '%s %s %s\n' "$(sys_elapsed "$started")" "$(wc -l <"$trace")" "$rss" >>"$samples"
    last=$(tail -n 1 "$trace")
    [[ -n $last ]] && (($(TZ=UTC date -d "$last" +%s) >= until_s)) && break
    sys_before "$end" || break
    sleep 2
done
date_writes
sys_log "soak: $(wc -l <"$trace") date writes in $(sys_elapsed "$started") s real, $(head -n 1 "$trace") to $(tail -n 1 "$trace")"

if ! kill -0 "$SYS_CLOCK_PID" 2>/dev/null; then
    sys_wait_clock_exit 1
    sys_die "the clock ended during the soak (exit code ${SYS_CLOCK_RC:-?}) after $(wc -l <"$trace") date writes"
fi

# The date windows at the end: written many times over, they must hold nothing but the last date.
# A hand may pass over them at the moment of a screenshot, so a few are taken.
# shellcheck disable=SC2154 # fresh_png and fresh_size are set by rob_reference
for _ in 1 2 3 4 5 6 7 8; do
    size=$(sys_client_size "$id")
    png=$(sys_shot "$id" end)
    why=$(rob_same_date_area "$png" "$size" "$fresh_png" "$fresh_size") && break
    # The next look once the dial has changed (a hand has moved on).
    desk wait-changed "$id" "$SYS_WORK/end-next.png" 2 dial:150 "$(desk_print digest "$png" dial:150)" || true
done
if [[ -z $why ]]; then
    sys_pass "after the soak the date windows are as a fresh start on $last_day shows them"
else
    sys_fail "after the soak the date windows differ from a fresh start on $last_day in all of 8 screenshots: $why ($png, $fresh_png)"
fi

kill -TERM "$SYS_CLOCK_PID"
sys_wait_clock_exit 10
[[ $SYS_CLOCK_RC == 0 ]] || sys_fail "SIGTERM after the soak: exit code ${SYS_CLOCK_RC:-none within 10 s}, expected 0"

# The date writes: one per simulated minute, in order, none missing, up to the end.
date_writes
lines=$(wc -l <"$trace")
first=$(head -n 1 "$trace") last=$(tail -n 1 "$trace")
faults=$(rob_trace_faults "$trace")
if [[ -n $faults ]]; then
    sys_fail "date writes are not one per simulated minute: $faults($lines lines, $first to $last; $trace)"
elif ((lines < MINUTES - 2)); then
    sys_fail "only $lines date writes, $first to $last, for $MINUTES simulated minutes ($trace)"
else
    sys_pass "$lines date writes, one per minute from $first to $last"
fi
[[ ${first%T*} != "${last%T*}" || $MINUTES -lt 60 ]] ||
    sys_fail "the run did not cross midnight: $first to $last"

if [[ -s $SYS_WORK/clock.stderr ]]; then
    sys_fail "the clock wrote to stderr during the soak: $(head -c 400 "$SYS_WORK/clock.stderr")"
fi

# Resident memory after the warm-up (first fifth of the run, at least 10 s: fonts, pixmaps and
# the window's buffers are all allocated by then) may not grow by more than the bound.
if rob_has_asan "$CLOCK"; then
    sys_log "resident memory not bounded: AddressSanitizer's quarantine grows it by design (LeakSanitizer checks at exit instead)"
else
    read -r warm peak growth n <<<"$(awk -v skip="$((REAL_SECONDS / 5 > 10 ? REAL_SECONDS / 5 : 10))" '
        $1 >= skip { if (base == "") base = $3; if ($3 > peak) peak = $3; n++ }
        END { print base + 0, peak + 0, peak - base, n + 0 }' "$samples")"
    if ((n < 3)); then
        sys_fail "only $n memory samples after the warm-up ($samples)"
    elif ((growth > RSS_BOUND)); then
        sys_fail "resident memory grew by $growth KiB after the warm-up ($warm KiB to a peak of $peak KiB over $n samples), more than $RSS_BOUND KiB: $(awk '{ printf "%s:%s ", $1, $3 }' "$samples")"
    else
        sys_pass "resident memory flat: $warm KiB after the warm-up, peak $peak KiB (+$growth KiB, bound $RSS_BOUND) over $n samples"
    fi
fi
