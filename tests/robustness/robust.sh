# Helpers the robustness tests add to tests/system/lib.sh, which each script sources first: hands
# read against the dial arithmetic, screenshots compared with a fresh start of the clock, a wall
# clock that a test moves while the program runs, and the date-write trace of long runs.

# The face picture's date windows (inclusive picture pixels, with their rim): both texts at once.
readonly ROB_DATE_AREA="229 252 303 271"

# The process id of this script's running X server, found among the processes lib.sh started
# (the last one when a test started another after killing the first).
rob_xvfb_pid() {
    local pid comm found=""
    for pid in "${SYS_PIDS[@]}"; do
        { read -r comm <"/proc/$pid/comm"; } 2>/dev/null || continue
        [[ $comm == Xvfb ]] && sys_alive "$pid" && found=$pid
    done
    [[ -n $found ]] && echo "$found"
}

# rob_points PROBE H M S "W H": places where the hands of that time must show, for that client
# size, as "NAME X Y R G B RADIUS" lines. Thick hands cover their mid-point exactly; one-pixel
# lines may fall half a pixel to either side.
rob_points() {
    # shellcheck disable=SC2086
    "$1" "$2" "$3" "$4" $5 | awk '
        NR == 2 { printf "second-hand %d %d 0 0 0 1\n", $1 + int(0.75 * ($3 - $1)), $2 + int(0.75 * ($4 - $2)) }
        NR == 3 { printf "hour-hand %d %d 0 0 0 0\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 4 { printf "minute-hand %d %d 0 0 0 0\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 5 { printf "hour-mark %d %d 255 255 0 1\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 6 { printf "minute-mark %d %d 255 255 0 1\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }'
}

# rob_hands_missing PROBE PNG "W H" H M "S..." : prints what is missing for the hands of H:M to
# show in a screenshot taken by sys_shot (nothing when all is there). The second hand may stand at
# any of the seconds given, for a clock that runs on while it is read. One question to the desk
# driver reads every place at once.
rob_hands_missing() {
    local probe=$1 png=$2 size=$3 h=$4 m=$5 seconds=$6 s line
    local -a names=() places=() queries=()
    while read -r line; do
        [[ -n $line ]] || continue
        read -r -a fields <<<"$line"
        names+=("${fields[0]}")
        places+=("${fields[*]:1}")
        queries+=("${fields[@]:1}")
    done < <(
        rob_points "$probe" "$h" "$m" 0 "$size" | grep -v '^second-hand'
        for s in $seconds; do
            [[ $s == none ]] && continue
            rob_points "$probe" "$h" "$m" "$s" "$size" | grep '^second-hand' | sed "s/^second-hand/second-hand@$s/"
        done)
    local -a found=()
    desk near "$png" "${queries[@]}"
    read -r -a found <<<"$DESK_REPLY"
    local i second=no hm x y r g b
    hm=$(printf %02d:%02d "$h" "$m")
    for i in "${!names[@]}"; do
        if [[ ${names[i]} == second-hand* ]]; then
            [[ ${found[i]} == yes ]] && second=yes
            continue
        fi
        [[ ${found[i]} == yes ]] && continue
        read -r x y r g b _ <<<"${places[i]}"
        printf '%s of %s: no %s %s %s within reach of (%d,%d), found %s there; ' "${names[i]}" "$hm" \
            "$r" "$g" "$b" "$x" "$y" "$(sys_pixel "$png" "$x" "$y")"
    done
    [[ $second == yes ]] || printf 'second hand at none of the seconds %s of %s; ' "$seconds" "$hm"
}

# rob_wait_hands PROBE ID H M SECONDS DEADLINE: screenshots the window until the hands of H:M
# show (the client size is read anew each time), looking again each time the window changes.
# SECONDS lists where the second hand may stand, or is "S@T0" for a clock that showed second S at
# the time T0 (sys_now) and runs on: the seconds it can show at each screenshot then follow from
# the time passed. Leaves ROB_PNG, ROB_SIZE and, when the time ran out, ROB_MISSING set. Fails
# when the time runs out.
rob_wait_hands() {
    local probe=$1 id=$2 end t0 candidates a b i
    end=$(sys_deadline "$6")
    while :; do
        t0=$(sys_now)
        ROB_SIZE=$(sys_client_size "$id")
        ROB_PNG=$(sys_shot "$id" "${ROB_SHOT_NAME:-shot}")
        candidates=$5
        if [[ $5 == *@* ]]; then
            # A tick can lag a second behind the wall clock; the shot spans t0 to now.
            a=$((($(sys_micros "$t0") - $(sys_micros "${5#*@}")) / 1000000))
            b=$((($(sys_micros) - $(sys_micros "${5#*@}")) / 1000000))
            candidates=""
            for ((i = ${5%@*} + a - 2; i <= ${5%@*} + b + 1; i++)); do
                ((i >= 0 && i < 60)) && candidates+="$i "
            done
            [[ -n $candidates ]] || candidates=none
        fi
        ROB_MISSING=$(rob_hands_missing "$probe" "$ROB_PNG" "$ROB_SIZE" "$3" "$4" "$candidates")
        [[ -z $ROB_MISSING ]] && return 0
        sys_before "$end" || return 1
        desk wait-changed "$id" "$SYS_WORK/${ROB_SHOT_NAME:-shot}-next.png" "$(sys_left "$end")" all \
            "$(desk_print digest "$ROB_PNG" all)" || true
    done
}

# rob_identical A.png B.png: whether two screenshots of one size are the same pixel for pixel.
rob_identical() { [[ $(rob_differing "$1" "$2") == 0 ]]; }

# rob_differing A.png B.png: how many pixels differ between two images of one size.
rob_differing() { desk_print differ "$1" "$2" all; }

# rob_same_date_area A.png "W H" B.png "W H": succeeds when both screenshots show the same pixels
# in the date windows; otherwise prints how many differ.
rob_same_date_area() {
    if [[ $2 != "$4" ]]; then
        printf 'client sizes differ (%s and %s)' "$2" "$4"
        return 1
    fi
    local x0 y0 x1 y1 n
    # shellcheck disable=SC2086
    read -r x0 y0 x1 y1 <<<"$(sys_picture_box $2 $ROB_DATE_AREA)"
    n=$(desk_print differ "$1" "$3" "$x0,$y0,$((x1 - x0 + 1)),$((y1 - y0 + 1))")
    [[ $n == 0 ]] && return 0
    printf '%s pixels of the date windows differ' "$n"
    return 1
}

# rob_date_written PNG "W H": whether both date windows of the screenshot hold dark text.
rob_date_written() {
    local window count
    for window in "231 254 258 269" "281 254 301 269"; do
        # shellcheck disable=SC2086
        read -r count _ <<<"$(sys_dark_region "$1" $(sys_picture_box $2 $window))"
        ((count > 0)) || return 1
    done
}

# rob_reference NAME PROBE "DATE TIME" [VAR=value ...]: a fresh start of the clock frozen at that
# time, screenshot once its hands and its date show, then ended. Leaves NAME_png and NAME_size set.
rob_reference() {
    local name=$1 probe=$2 when=$3 h m s id end
    shift 3
    IFS=: read -r h m s <<<"${when#* }"
    sys_start_clock_at "$when" "$@" "$CLOCK"
    id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || sys_die "$name: no clock window within 10 s"
    ROB_SHOT_NAME=$name rob_wait_hands "$probe" "$id" "$((10#$h))" "$((10#$m))" "$((10#$s))" 10 ||
        sys_die "$name: the fresh start at $when does not show its hands: $ROB_MISSING ($ROB_PNG)"
    end=$(sys_deadline 5)
    until rob_date_written "$ROB_PNG" "$ROB_SIZE"; do
        sys_before "$end" || sys_die "$name: the fresh start at $when shows no date ($ROB_PNG)"
        desk wait-changed "$id" "$ROB_PNG" "$(sys_left "$end")" all "$(desk_print digest "$ROB_PNG" all)" || true
    done
    printf -v "${name}_png" '%s' "$ROB_PNG"
    printf -v "${name}_size" '%s' "$ROB_SIZE"
    rob_stop_clock
}

# Ends the clock and waits until its windows are gone, so the next start cannot be mistaken for it.
rob_stop_clock() {
    local id
    sys_stop_clock
    for id in $(sys_windows '^Zovodivazora Orvanta$'); do
        sys_wait_gone "$id" 5 || sys_die "a clock window is still shown 5 s after the clock was killed"
    done
}

# rob_set_clock FILE TIME: what libfaketime reads as the time at its next call. The file is
# replaced in one step so the program never reads it half written.
rob_set_clock() {
    printf '%s\n' "$2" >"$1.new"
    mv -f "$1.new" "$1"
}

# rob_start_clock_file FILE [VAR=value ...]: the clock with its wall clock read from FILE at every
# call (see rob_set_clock). Unless FAKETIME_DONT_FAKE_MONOTONIC=0 is given, the monotonic clock
# stays real so that the ticks come every real second whatever the file says.
rob_start_clock_file() {
    local lib
    lib=$(sys_faketime_lib)
    sys_start_clock "LD_PRELOAD=$lib" "FAKETIME_TIMESTAMP_FILE=$1" FAKETIME_NO_CACHE=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1 "${@:2}"
}

# rob_trace_faults TRACE: checks the date-write trace of a run (one ISO local time a line) and
# prints what is wrong: every minute from the first line to the last must be there exactly once,
# in order. Times are read as UTC: the check is about minutes following each other.
rob_trace_faults() {
    TZ=UTC awk -F'[-T:]' '
        { m = int(mktime($1 " " $2 " " $3 " " $4 " " $5 " " $6) / 60)
          if (NR > 1 && m != prev + 1) {
              if (m == prev) what = "twice"; else if (m < prev) what = "out of order"; else what = sprintf("after a gap of %d minute(s)", m - prev - 1)
              if (bad < 5) printf "line %d (%s) comes %s after %s; ", NR, $0, what, last
              bad++ }
          prev = m; last = $0 }
        END { if (bad > 5) printf "and %d more; ", bad - 5 }' "$1"
}

# Resident memory of a process in KiB.
rob_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Whether the binary carries AddressSanitizer, whose quarantine makes resident memory grow by design.
# The symbol list is read whole: `nm | grep -q` fails now and then under pipefail, grep leaving
# before nm has written everything.
rob_has_asan() { [[ $(nm -D "$1" 2>/dev/null) == *__asan_init* ]]; }

# rob_wait_fifo_open PID SECONDS: waits until the process's main thread is held opening a fifo
# that nobody writes to, as the kernel reports it (wchan); fails when it is not within SECONDS or
# the process has ended.
rob_wait_fifo_open() {
    local end wchan
    end=$(sys_deadline "$2")
    while :; do
        # The file ends without a line break: read fails, having read it.
        wchan=""
        { read -r wchan <"/proc/$1/wchan" || true; } 2>/dev/null
        [[ $wchan == wait_for_partner ]] && return 0
        sys_alive "$1" && sys_before "$end" || return 1
        sleep 0.02
    done
}

# rob_wait_signal_taken PID SIGNAL SECONDS: waits until the process has taken the signal (number)
# sent to it: it is no longer pending (ShdPnd). A second signal of the same kind sent before that
# would merge with the first. Fails when that is not within SECONDS; an ended process has taken it.
rob_wait_signal_taken() {
    local end line mask
    end=$(sys_deadline "$3")
    while :; do
        mask=0
        while read -r line; do
            [[ $line == ShdPnd:* ]] && mask=$((16#${line##*[[:space:]]}))
        done 2>/dev/null <"/proc/$1/status" || return 0
        (((mask >> ($2 - 1)) & 1)) || return 0
        sys_before "$end" || return 1
        sleep 0.02
    done
}
