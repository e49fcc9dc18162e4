# When the clock window cannot be created the program shows the start-up failure box instead,
# with no clock window, waits for OK and exits with code 1.
#
# usage: fault_startup.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
sys_begin fault_startup 60
sys_start_display

sys_start_clock ORVANTA_TEST_FAULT=startup "${ORVANTA_FAULTY_CLOCK:?the failing clock, which CTest names}"
box=$(sys_wait_window "^Erreur de l'application\$" 10) || {
    sys_fail "no box captioned \"Erreur de l'application\" within 10 s"
    exit 1
}
caption=$(sys_caption "$box")
[[ $caption == "Erreur de l'application" ]] || sys_fail "box caption is \"$caption\""
sys_shot "$box" box >/dev/null
# Once the program answers a ping from inside the box, whatever it showed before is up.
desk ping "$box" 3 || sys_fail "the box does not answer a ping"
clock=$(sys_windows '^Zovodivazora Orvanta$')
[[ -z $clock ]] || sys_fail "a clock window is shown next to the failure box"
sys_wait_clock_exit 0
[[ -z $SYS_CLOCK_RC ]] || sys_fail "the program ended (code $SYS_CLOCK_RC) before OK was pressed"

sys_key "$box" Return
sys_wait_clock_exit 5
case $SYS_CLOCK_RC in
    1) sys_pass "box shown, no clock window, exit code 1 after OK" ;;
    "") sys_fail "the program still runs 5 s after OK" ;;
    *) sys_fail "exit code $SYS_CLOCK_RC after OK, expected 1" ;;
esac
