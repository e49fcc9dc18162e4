# Helpers for the tests of what a screen reader gets of the clock, on top of ../system/lib.sh
# (sourced first): the accessibility bus of the session, announced as a screen reader announces
# itself, and a client of it (atspidriver.py) that reads and works the clock as a screen reader
# would.

ACCESS_DRIVER_PID="" # the client, once started
ACCESS_TO=""         # the pipes to and from it
ACCESS_FROM=""
ACCESS_REPLY=()      # what the client answered last, one value an element

# The accessibility bus of the session, with a screen reader announced on it, as a screen reader
# does when it starts: programs started from now on turn their accessibility on. The session bus
# starts the bus's launcher on the first call, and answers once it is there.
access_announce_reader() {
    command -v /usr/libexec/at-spi-bus-launcher >/dev/null ||
        sys_die "at-spi-bus-launcher is not installed (package at-spi2-core; scripts/run-tests installs it)"
    local property
    for property in IsEnabled ScreenReaderEnabled; do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.freedesktop.DBus.Properties.Set string:org.a11y.Status "string:$property" \
            variant:boolean:true >>"$SYS_WORK/a11y.log" 2>&1 ||
            sys_die "cannot set $property of the accessibility bus (see $SYS_WORK/a11y.log)"
    done
    # The launcher is a service of the session bus, and its group goes with the bus's (sys_end); its
    # own bus and registry are its children, gone with it.
}

# The screen reader's side, as a coprocess; every test script needs it before its clock starts,
# so the clock's accessibility hears from the start which events a screen reader listens to.
access_start_driver() {
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        sys_die "python3-pyatspi is not installed (scripts/run-tests installs it)"
    coproc ACCESS_COPROC { exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspidriver.py" 2>>"$SYS_WORK/atspidriver.log"; }
    ACCESS_DRIVER_PID=$ACCESS_COPROC_PID
    SYS_PIDS+=("$ACCESS_DRIVER_PID")
    exec {ACCESS_TO}>&"${ACCESS_COPROC[1]}" {ACCESS_FROM}<&"${ACCESS_COPROC[0]}"
    # The clock asks the registry at its start which events are listened to: the client's must be
    # known by then, or the clock may never send them (a menu shown and nothing heard of it).
    local greeting=""
    IFS= read -r -t 30 -u "$ACCESS_FROM" greeting || true
    [[ $greeting == ready ]] ||
        sys_die "the AT-SPI client did not register its listeners within 30 s (see $SYS_WORK/atspidriver.log)"
}

# spi COMMAND ARG...: one command to the client (see atspidriver.py). Leaves its values in
# ACCESS_REPLY; succeeds on "ok", fails on "no", and stops the test when the client fails.
spi() {
    [[ -n $ACCESS_DRIVER_PID ]] || sys_die "spi $1: the AT-SPI client is not running"
    local IFS=$'\x1f' answer
    printf '%s\n' "$*" >&"$ACCESS_TO" || sys_die "spi $1: the AT-SPI client has gone (see $SYS_WORK/atspidriver.log)"
    IFS= read -r -u "$ACCESS_FROM" answer || sys_die "spi $1: the AT-SPI client has gone (see $SYS_WORK/atspidriver.log)"
    ACCESS_REPLY=()
    case $answer in
        ok) return 0 ;;
        "ok "*) IFS=$'\x1f' read -r -a ACCESS_REPLY <<<"${answer#ok }" ;;
        no) return 1 ;;
        "no "*) IFS=$'\x1f' read -r -a ACCESS_REPLY <<<"${answer#no }" && return 1 ;;
        *) sys_die "spi $*: ${answer#error }" ;;
    esac
}

# The values of the last answer, one a line, for the report.
access_reply() { printf '%s\n' "${ACCESS_REPLY[@]}"; }
