# The real program under valgrind's memcheck until a minute change has rewritten the date (its
# wall clock starts shortly before one; for a longer look, ORVANTA_MEMCHECK_SECONDS keeps it
# running at least that long), then ended by SIGTERM as a session would: memcheck must find no
# invalid access anywhere in our code and no block definitely lost that our code allocated.
# Libraries underneath (fontconfig, D-Bus, the X libraries) keep memory for the life of the
# process; those blocks are not ours and are only counted.
#
# A block counts as ours when the first frame above the allocator lies in the clock's binary,
# which holds all of our code (its libraries are static): the program itself asked for it. An
# invalid access counts as ours when any frame but main() is in the binary: reached from our
# code; the libraries' own start-up (libxcb hands uninitialised padding to writev) is not.
#
# usage: memcheck.sh ORVANTA DIALPROBE
# ORVANTA is the clock with the test hooks, whose trace tells when the date is written.
# environment: ORVANTA_MEMCHECK_SECONDS, how long the clock runs at least once its window is up (0)

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1
readonly SECONDS_UP=${ORVANTA_MEMCHECK_SECONDS:-0}
sys_begin memcheck $((SECONDS_UP + 240))
command -v valgrind >/dev/null || sys_die "valgrind is not installed (package valgrind)"
rob_has_asan "$CLOCK" && sys_die "$CLOCK is built with AddressSanitizer, which valgrind cannot run"
sys_start_display

readonly XML=$SYS_WORK/memcheck.xml
binary=$(readlink -f "$CLOCK")
# The wall clock starts shortly before a minute changes, so the date is written again soon.
sys_start_clock_at "@2026-03-14 10:10:40" valgrind --tool=memcheck --leak-check=full \
    --show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=30 --track-origins=no \
    --xml=yes "--xml-file=$XML" "$CLOCK"
# Everything runs some twenty times slower under memcheck.
id=$(sys_wait_window '^Zovodivazora Orvanta$' 60) || sys_die "no clock window within 60 s under memcheck"
t0=$(sys_now)
# The date is written at the first tick and again when the minute changes, within a minute.
sys_wait_lines "$SYS_TRACE" "date " 2 75 ||
    sys_fail "under memcheck the date was not written again within 75 s of the window: $(grep '^date ' "$SYS_TRACE" || true)"
if ((SECONDS_UP > 0)); then
    left=$((SECONDS_UP - ($(sys_micros) - $(sys_micros "$t0")) / 1000000))
    ((left <= 0)) || sleep "$left"
fi
# The clock is still ticking: the hands are drawn.
desk wait-pixels "$id" "$SYS_WORK/running.png" 3 all 1 255 255 0 ||
    sys_fail "after $(sys_elapsed "$t0") s under memcheck no hand marks are drawn ($SYS_WORK/running.png)"

kill -TERM "$SYS_CLOCK_PID"
sys_wait_clock_exit 90
[[ $SYS_CLOCK_RC == 0 ]] || sys_fail "under memcheck SIGTERM gave exit code ${SYS_CLOCK_RC:-none within 90 s}, expected 0"
[[ -s $XML ]] || sys_die "memcheck wrote no report ($XML)"

# One line per error: "KIND BYTES OURS FIRST-FRAMES", OURS being 1 when the error is ours as told
# above.
report=$SYS_WORK/memcheck.errors
awk -v bin="$binary" '
    function flush() {
        if (kind != "") printf "%s %d %d %s\n", kind, bytes, ours, frames
        kind = ""; bytes = 0; ours = 0; frames = ""; nframe = 0; decided = 0; instack = 0
    }
    /<error>/ { flush(); inerror = 1 }
    inerror && /<kind>/ { gsub(/.*<kind>|<\/kind>.*/, ""); kind = $0 }
    inerror && /<leakedbytes>/ { gsub(/.*<leakedbytes>|<\/leakedbytes>.*/, ""); bytes = $0 }
    inerror && /<stack>/ { instack++ }
    inerror && instack == 1 && /<obj>/ { gsub(/.*<obj>|<\/obj>.*/, ""); obj = $0 }
    inerror && instack == 1 && /<fn>/ { gsub(/.*<fn>|<\/fn>.*/, ""); fn = $0 }
    inerror && instack == 1 && /<\/frame>/ {
        if (++nframe <= 6) frames = frames (frames == "" ? "" : " <- ") fn
        allocator = obj ~ /vgpreload|libc\.so|libstdc\+\+/ || fn ~ /^(malloc|calloc|realloc|operator new|operator new\[\])/
        if (kind ~ /^Leak_/) {
            if (!decided && !allocator) { ours = (obj == bin); decided = 1 }
        } else if (obj == bin && fn != "main") ours = 1
        obj = ""; fn = ""
    }
    /<\/error>/ { inerror = 0; flush() }
    END { flush() }' "$XML" >"$report"

leaks_ours=$(awk '$1 == "Leak_DefinitelyLost" && $3 == 1' "$report")
leaks_theirs=$(awk '$1 == "Leak_DefinitelyLost" && $3 == 0 { n++; b += $2 } END { printf "%d blocks, %d bytes", n, b }' "$report")
invalid=$(awk '$1 !~ /^Leak_/ && $3 == 1' "$report")
invalid_theirs=$(awk '$1 !~ /^Leak_/ && $3 == 0' "$report" | wc -l)
if [[ -n $leaks_ours ]]; then
    sys_fail "memory definitely lost by our code: $(awk '$1 == "Leak_DefinitelyLost" && $3 == 1 { $1 = ""; $3 = ""; print }' "$report" | head -n 10) (full report: $XML)"
else
    sys_pass "no block definitely lost by our code (libraries underneath: $leaks_theirs)"
fi
if [[ -n $invalid ]]; then
    sys_fail "memcheck found invalid accesses from our code: $(head -n 10 <<<"$invalid") (full report: $XML)"
else
    sys_pass "no invalid access from our code (libraries underneath: $invalid_theirs)"
fi
