#!/usr/bin/python3
# The pointer of a headless mutter session, for the tests under Wayland where no X server takes
# XTEST's input: a remote-desktop session of mutter's (org.gnome.Mutter.RemoteDesktop on the session
# bus), which lives as long as this client. Run as a coprocess: a line "ready" once the session's
# devices are there, then one command a line on stdin, "ok" or "error MESSAGE" a line on stdout.
#
# Commands:
#   move DX DY        moves the pointer by so many pixels (relative: the session has no stream
#                     that absolute positions would refer to)
#   button N down|up  presses or releases the button of Linux input code N (BTN_RIGHT is 273)

import sys

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = SERVICE + ".Session"

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, args=None):
    return bus.call_sync(SERVICE, path, interface, method, args, None, Gio.DBusCallFlags.NONE, -1,
                         None)


session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession").unpack()[0]
call(session, SESSION, "Start")
print("ready", flush=True)

for line in sys.stdin:
    words = line.split()
    try:
        if words[0] == "move":
            call(session, SESSION, "NotifyPointerMotionRelative",
                 GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
        elif words[0] == "button":
            call(session, SESSION, "NotifyPointerButton",
                 GLib.Variant("(ib)", (int(words[1]), words[2] == "down")))
        else:
            raise ValueError("unknown command " + line.strip())
        print("ok", flush=True)
    except (GLib.Error, ValueError, IndexError) as error:
        print("error %s" % error, flush=True)
