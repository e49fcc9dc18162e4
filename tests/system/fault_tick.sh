# A tick that fails shows one error box captioned with the application title; failures while it is
# open go to stderr instead of more boxes; once the user closes it the next failing tick shows a
# new one.
#
# usage: fault_tick.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
readonly MESSAGE="Erreur de création de contexte périphérique fenêtre"
sys_begin fault_tick 60
sys_start_display

sys_start_clock_at "2026-03-14 10:10:40" ORVANTA_TEST_FAULT=tick "${ORVANTA_FAULTY_CLOCK:?the failing clock, which CTest names}"
sys_wait_window '^Zovodivazora Orvanta$' 10 >/dev/null || sys_fail "no clock window within 10 s"
box=$(sys_wait_window '^VUDIDO Orvanta$' 5) || {
    sys_fail "no box captioned \"VUDIDO Orvanta\" within 5 s"
    exit 1
}
caption=$(sys_caption "$box")
[[ $caption == "VUDIDO Orvanta" ]] || sys_fail "box caption is \"$caption\""
sys_shot "$box" box >/dev/null
# Two more failing ticks while the box is open: both go to stderr.
if sys_wait_lines "$SYS_WORK/clock.stderr" "$MESSAGE" 2 4; then
    sys_pass "further failures on stderr while the box is open"
else
    sys_fail "$(grep -cF "$MESSAGE" "$SYS_WORK/clock.stderr" || true) failures on stderr 4 s after the box opened, expected at least 2"
fi
# The clock has handled whatever came before its answer to a ping: a second box would be up.
desk ping "$box" 3 || true
boxes=$(sys_windows '^VUDIDO Orvanta$' | wc -l)
if [[ $boxes == 1 ]]; then sys_pass "one box after two more failing ticks"; else sys_fail "$boxes boxes after two more failing ticks, expected 1"; fi

sys_key "$box" Return
sys_wait_gone "$box" 3 || sys_fail "the box is still shown 3 s after Return"
sys_wait_window '^VUDIDO Orvanta$' 3 >/dev/null || sys_fail "no new box within 3 s after closing the first"
sys_alive "$SYS_CLOCK_PID" || sys_fail "the program ended after a tick failure"
[[ -n $(sys_windows '^Zovodivazora Orvanta$') ]] || sys_fail "the clock window is gone"
