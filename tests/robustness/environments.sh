# Odd environments a desktop session can hand the clock: a locale that is not there, a time zone
# that does not exist, a home folder that is missing or unwritable, no runtime folder. The clock
# must run as usual: same window, same hands, same date as a run in a sane environment at the same
# fixed time. A garbage TZ means UTC (the C library's rule), a missing locale means the C locale's
# weekday names.
#
# usage: environments.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1 PROBE=$2
sys_begin environments 120
sys_start_display

# Saturday: the C locale writes "Sat".
readonly WHEN="2026-03-14 10:08:40"
# Every setting Qt or fontconfig could fall back to from HOME goes with it.
readonly FROM_HOME="-u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME"

locked=$SYS_WORK/locked-home
mkdir -p "$locked"
chmod 000 "$locked"
[[ -w $locked ]] && sys_log "running as root: the chmod 000 home is still writable to the clock"

# The same clock in a sane environment (LANG=C, TZ=UTC, own runtime folder).
rob_reference sane "$PROBE" "$WHEN"
# shellcheck disable=SC2154 # NAME_png and NAME_size are set by rob_reference

# A locale Qt knows, named by LANG or by LC_TIME alone, must change the weekday, or the
# comparisons below could not see a wrong one.
for setting in LANG=fr_FR.UTF-8 LC_TIME=fr_FR.UTF-8; do
    rob_reference french "$PROBE" "$WHEN" "$setting"
    rob_same_date_area "$sane_png" "$sane_size" "$french_png" "$french_size" >/dev/null &&
        sys_die "the weekday with $setting looks like the C locale's: the comparison is blind ($sane_png, $french_png)"
done

# name | what the clock is started with (word-split)
readonly CASES=(
    "LANG naming a missing locale|LANG=xx_YY.UTF-8"
    "LC_TIME naming a missing locale|LC_TIME=xx_YY.UTF-8"
    "TZ set to garbage|TZ=Not/AZone"
    "HOME that does not exist and cannot be made|HOME=/proc/orvanta-no-home env $FROM_HOME"
    "HOME that cannot be read or written|HOME=$locked env $FROM_HOME"
    "no XDG_RUNTIME_DIR|env -u XDG_RUNTIME_DIR"
)
for case in "${CASES[@]}"; do
    IFS='|' read -r name setting <<<"$case"
    slug=${name// /-}
    slug=${slug//\//}
    # shellcheck disable=SC2086
    sys_start_clock_at "$WHEN" $setting "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10); then
        sys_wait_clock_exit 0
        sys_fail "$name: no clock window within 10 s${SYS_CLOCK_RC:+; the clock ended with code $SYS_CLOCK_RC}"
        rob_stop_clock
        continue
    fi
    if ! ROB_SHOT_NAME=$slug rob_wait_hands "$PROBE" "$id" 10 8 40 10; then
        sys_fail "$name: the hands do not show 10:08:40 (UTC): $ROB_MISSING ($ROB_PNG)"
        rob_stop_clock
        continue
    fi
    # The date is drawn in the same tick as the hands; within the next ticks the face must be
    # the sane one's.
    png=$SYS_WORK/$slug.png
    desk wait-same "$id" "$png" 3 "$sane_png" || true
    size=$(sys_client_size "$id")
    if [[ $size == "$sane_size" ]] && rob_identical "$png" "$sane_png"; then
        sys_pass "$name: hands and date as in a sane environment"
    else
        why=$(rob_same_date_area "$png" "$size" "$sane_png" "$sane_size") && why="the date windows are the same"
        sys_fail "$name: the face differs from a sane environment's at the same time ($why; $(rob_differing "$png" "$sane_png") pixels differ; $png, $sane_png)"
    fi
    sys_alive "$SYS_CLOCK_PID" || sys_fail "$name: the clock ended"
    # Warnings of the libraries underneath are not ours to silence, but they are shown.
    [[ -s $SYS_WORK/clock.stderr ]] && sys_log "$name: stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
    rob_stop_clock
done
