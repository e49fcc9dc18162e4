#!/usr/bin/python3
# The screen reader's side of the accessibility tests: a client of the AT-SPI bus, with
# python3-pyatspi, that reads the clock's accessible tree and works it as a screen reader would.
# Run by tests/access/access.sh as a coprocess: first a line "ready" once its listeners are
# registered, then one command a line on stdin, one answer a line on stdout, "ok VALUES" or "no VALUES" (a wait that ran out, something not there), values separated
# by the unit separator (0x1f). Every wait ends on the event that answers it, or at its limit.
#
# Commands:
#   face PID SECONDS          waits for the application of process PID with a window whose child
#                             has a name; answers its tree, one node a value: DEPTH ROLE NAME
#   name                      the face's name and description
#   reset                     forgets the name changes heard so far
#   name-changes              the face's name changes heard since the last reset: their count and
#                             the names they announced, once everything the application sent
#                             before this command has been heard
#   show-menu SECONDS         the face's show-menu action; waits for a popup menu to show and
#                             answers its items' names and whether each can be pressed
#   press ITEM SECONDS        presses the item of the open menu; waits for the menu to close
#   wait-dialog CAPTION SECONDS
#                             waits for a dialog so named to show; answers its texts: the names
#                             of its labels and buttons, then the text of its text boxes line by
#                             line, each value ROLE TEXT
#   press-button NAME SECONDS presses the dialog's button and waits for the dialog to hide

import sys
import time

import pyatspi
from gi.repository import GLib

SEP = "\x1f"

registry = pyatspi.Registry
desktop = registry.getDesktop(0)
heard = []  # (event type, source, detail1) in the order of arrival
face = None
menu = None
dialog = None


def remember(event):
    heard.append((event.type, event.source, event.detail1))


for kind in ("object:property-change:accessible-name", "object:state-changed:showing",
             "object:children-changed"):
    registry.registerEventListener(remember, kind)
# A program's accessibility asks the registry once, when it starts, which events are listened to,
# and hears of later listeners only if it has subscribed in time: the listeners are known to the
# registry once it answers a question asked after them, and only then does the client say it is
# ready, so that a program started after that sends every event from its start.
desktop.clear_cache()
desktop.childCount
print("ready", flush=True)


def run_until(done, seconds):
    """Handles the bus's messages until done() holds or the time is up; returns done()."""
    context = GLib.MainContext.default()
    expired = []
    timer = GLib.timeout_add(int(float(seconds) * 1000), lambda: expired.append(True) and False)
    while not done() and not expired:
        context.iteration(True)
    if not expired:
        GLib.source_remove(timer)
    while context.pending():
        context.iteration(False)
    return done()


def fresh(accessible):
    # libatspi keeps names it has read; the application's answer is wanted.
    accessible.clear_cache()
    return accessible


def role(accessible):
    return accessible.getRoleName().replace(" ", "-")


def find_application(pid):
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.GError:
            continue
    return None


def named_face(pid):
    app = find_application(pid)
    if app is None:
        return None
    for window in app:
        if window is not None and window.childCount > 0:
            child = fresh(window[0])
            if child.name:
                return child
    return None


def tree(node, depth=0):
    values = ["%d %s %s" % (depth, role(node), fresh(node).name)]
    for child in node:
        if child is not None:
            values += tree(child, depth + 1)
    return values


def showing(event_role, name=None):
    """The last object of that role that was reported showing, if any, and no later reported hidden."""
    shown = None
    for kind, source, detail in heard:
        if kind != "object:state-changed:showing":
            continue
        try:
            if source.getRoleName() != event_role or (name is not None and source.name != name):
                continue
        except GLib.GError:
            continue
        shown = source if detail else None
    return shown


def showings():
    """What was heard showing or hiding, for a failure's message."""
    told = []
    for kind, source, detail in heard:
        if kind != "object:state-changed:showing":
            continue
        try:
            told.append("%s %r %s" % (source.getRoleName(), source.name, "shown" if detail else "hidden"))
        except GLib.GError as error:
            told.append("unreadable (%s) %s" % (error.message, "shown" if detail else "hidden"))
    return told or ["nothing heard showing or hiding"]


def hidden_after(accessible, start):
    return any(kind == "object:state-changed:showing" and source == accessible and not detail
               for kind, source, detail in heard[start:])


def sync():
    # An answer from the application comes after everything it sent before it.
    if face is not None:
        face.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def action_index(accessible, name):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action, i
    return action, -1


def texts(node):
    values = []
    for child in node:
        if child is None:
            continue
        kind = role(child)
        if kind in ("label", "push-button"):
            values.append("%s %s" % (kind, fresh(child).name))
        elif kind == "text":
            text = child.queryText()
            for line in text.getText(0, -1).split("\n"):
                values.append("%s %s" % (kind, line))
        values += texts(child)
    return values


def command(words):
    global face, menu, dialog
    name = words[0]
    if name == "face":
        pid, seconds = int(words[1]), words[2]
        found = run_until(lambda: named_face(pid) is not None, seconds)
        if not found:
            app = find_application(pid)
            return "no", tree(app) if app is not None else ["no application of process %d" % pid]
        face = named_face(pid)
        return "ok", tree(find_application(pid))
    if name == "name":
        fresh(face)
        return "ok", [face.name, face.description]
    if name == "reset":
        sync()
        run_until(lambda: True, 0)
        heard.clear()
        return "ok", []
    if name == "name-changes":
        sync()
        run_until(lambda: True, 0)
        names = [fresh(source).name for kind, source, _ in heard
                 if kind == "object:property-change:accessible-name" and source == face]
        return "ok", [str(len(names))] + names
    if name == "show-menu":
        action, index = action_index(face, "ShowMenu")
        if index < 0:
            return "no", ["the face has no ShowMenu action"]
        action.doAction(index)
        if not run_until(lambda: showing("popup menu") is not None, words[1]):
            return "no", ["no popup menu showed; heard:"] + showings()
        menu = showing("popup menu")
        items = []
        for item in menu:
            _, press = action_index(item, "Press")
            items.append("%s %s%s" % (role(item), fresh(item).name, "" if press >= 0 else " (no Press)"))
        return "ok", items
    if name == "press":
        item_name, seconds = " ".join(words[1:-1]), words[-1]
        for item in menu:
            if fresh(item).name == item_name:
                break
        else:
            return "no", ["no item %r" % item_name]
        action, index = action_index(item, "Press")
        start = len(heard)
        action.doAction(index)
        if not run_until(lambda: hidden_after(menu, start), seconds):
            return "no", ["the menu did not close"]
        return "ok", []
    if name == "wait-dialog":
        caption, seconds = " ".join(words[1:-1]), words[-1]
        if not run_until(lambda: showing("dialog", caption) is not None, seconds):
            return "no", ["no dialog %r showed; heard:" % caption] + showings()
        dialog = showing("dialog", caption)
        return "ok", texts(dialog)
    if name == "press-button":
        button_name, seconds = " ".join(words[1:-1]), words[-1]

        def find(node):
            for child in node:
                if child is None:
                    continue
                if role(child) == "push-button" and fresh(child).name == button_name:
                    return child
                found = find(child)
                if found is not None:
                    return found
            return None

        button = find(dialog)
        if button is None:
            return "no", ["no button %r" % button_name]
        action, index = action_index(button, "Press")
        start = len(heard)
        action.doAction(index)
        if not run_until(lambda: hidden_after(dialog, start), seconds):
            return "no", ["the dialog did not hide"]
        return "ok", []
    raise ValueError("unknown command " + name)


for line in sys.stdin:
    words = line.rstrip("\n").split(SEP)
    try:
        verdict, values = command(words)
        print(verdict + (" " + SEP.join(values) if values else ""), flush=True)
    except Exception as error:  # the test reports it, then stops
        print("error %s: %s" % (type(error).__name__, str(error).replace("\n", " ")), flush=True)
