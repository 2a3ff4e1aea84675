#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the program through the real AT-SPI bus, as a screen reader or a test tool does.

Run inside a private D-Bus session (dbus-run-session) on an X display. Starts the program
with the arguments given, waits for its window on the accessibility bus, then:
reports the site fields that --site filled ("LOADED ...") and the status bar's panels
("STATUS ...") on standard output and waits for a line on standard input, "stop" to end
there; reports every field, box, button and check box without a name (the stylised captions read
naturally: "Log in" for LOGiN, "Offline" for OFFLiNE); presses LOGiN, opens the bar's "Information" group through its action, presses
"Who's Online (compact)" and reads the output pane's text until it holds the reply, checking
that the pane's text-changed events add up to that text and come a few a second at most; then
with the keys (xdotool) puts the pane's caret at its start and selects its first line, checking
the caret and selection events and the selection read back ("SELECTED ...").
With "secrets" instead of "go", types the password given into PASSWORD, presses SAVE, NEW, picks
the site again by typing its name and presses LOGiN, while a listener hears every event of the
bus: no event's data, and no name, description or text of any part of the window, may hold it.
Each failure is a line "FAIL ..." and the exit status 1.

With --orca LOG, Orca runs on the bus first, its debug output (its speech log) in LOG; after the
reply, the probe waits for Orca to speak the exchange's summary ("SPOKEN ..."), or says
"NO ORCA ..." when Orca does not come up.

    atspi_probe.py [--secret PASSWORD] [--orca LOG] PROGRAM [ARGUMENT]...
"""
import os
import pty
import signal
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

BOUND_S = 30
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_RADIO_BUTTON,
}
failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text, flush=True)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, condition):
    deadline = time.monotonic() + BOUND_S
    while time.monotonic() < deadline:
        pump()
        try:
            found = condition()
        except Exception:  # a part of the tree that went away while it was read
            found = None
        if found:
            return found
        time.sleep(0.05)
    fail("timed out waiting for " + what)
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def press(node, action="Press"):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        fail("%s '%s' has no %s action, only %s" % (node.getRoleName(), node.name, action, names))
        return
    actions.doAction(names.index(action))


def keys(*args):
    subprocess.run(["xdotool"] + list(args), check=True, timeout=BOUND_S)


heard_texts = []  # every string an event of the bus carried, with the event's type
typed_echoes = []  # what the text-changed events of a password field carried


def hear_everything(event):
    data = event.any_data
    if isinstance(data, str):
        heard_texts.append((event.type, data))
    try:
        heard_texts.append((event.type, event.source.name or ""))
        if event.type.startswith("object:text-changed") and event.source.getRole() == pyatspi.ROLE_PASSWORD_TEXT:
            typed_echoes.append(data)
    except Exception:  # a part already gone
        pass


def main():
    args = sys.argv[1:]
    secret = None
    if args[:1] == ["--secret"]:
        secret, args = args[1], args[2:]
        for kind in ("object", "focus", "window"):
            pyatspi.Registry.registerEventListener(hear_everything, kind)
    orca_log = None
    if args[:1] == ["--orca"]:
        orca_log, args = args[1], args[2:]
    program = args
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    # The registry runs before the program starts, so the program finds it to register with.
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.childCount
    orca = start_orca(desktop, orca_log) if orca_log else None
    if orca_log and not orca:
        return 0
    child = subprocess.Popen(program, env=env)
    try:
        probe(desktop, secret)
        if orca:
            hear_orca(orca_log)
    finally:
        if orca:
            orca.kill()  # it has said what it had to; a term can leave it waiting on the bus
            orca.wait(BOUND_S)
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(BOUND_S)
        except subprocess.TimeoutExpired:
            child.kill()
    return 1 if failures else 0


def probe(desktop, secret):
    app = wait_for("the program on the accessibility bus",
                   lambda: next((a for a in walk_apps(desktop) if a.name == "zefrun"), None))
    if not app:
        return
    frame = wait_for("the main window", lambda: find(app, pyatspi.ROLE_FRAME, "Zefrun v2.0 by Kolvenbra"))
    host = wait_for("the host field", lambda: find(frame, pyatspi.ROLE_TEXT, "Host name or IP"))
    login = find(frame, pyatspi.ROLE_TEXT, "Login name")
    state = find(frame, pyatspi.ROLE_LABEL, "Offline")
    print("LOADED host=%s login=%s offline=%s" % (host and text_of(host), login and text_of(login),
                                                   state is not None), flush=True)
    status = find(frame, pyatspi.ROLE_STATUS_BAR)
    labels = [status.getChildAtIndex(i) for i in range(status.childCount)] if status else []
    panels = [label.name for label in labels if label.getRole() == pyatspi.ROLE_LABEL]
    print("STATUS " + " | ".join(panels), flush=True)
    said = sys.stdin.readline().strip()
    if said == "stop":
        return
    if said == "secrets":
        return keep_secret(frame, secret)

    for node in walk(frame):
        if node.getRole() in CONTROL_ROLES and not node.name.strip():
            parent = node.parent
            fail("unnamed %s in %s '%s'" % (node.getRoleName(), parent.getRoleName() if parent else "?",
                                            parent.name if parent else ""))

    pane = find(frame, pyatspi.ROLE_TEXT, "Output")
    if not pane:
        fail("no text named Output")
        return
    told = []
    inserts = []  # when each insertion was heard

    def heard(event):
        if event.source != pane:
            return
        text = "".join(told)
        if event.type.endswith("insert"):
            inserts.append(time.monotonic())
        if event.type.endswith("insert"):
            told[:] = [text[:event.detail1] + event.any_data + text[event.detail1:]]
        elif event.type.endswith("delete"):
            told[:] = [text[:event.detail1] + text[event.detail1 + event.detail2:]]

    pyatspi.Registry.registerEventListener(heard, "object:text-changed")

    buttons = [b for b in walk(frame) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON and b.name == "Log in"]
    if not buttons:
        fail("no Log in button")
        return
    press(buttons[0])
    wait_for("ONLINE", lambda: find(frame, pyatspi.ROLE_LABEL, "Online"))

    information = find(frame, pyatspi.ROLE_PAGE_TAB, "Information")
    if not information:
        fail("no group Information")
        return
    press(information)
    wait_for("the Information group to open", lambda: information.getState().contains(pyatspi.STATE_SELECTED))
    who = find(information, pyatspi.ROLE_PUSH_BUTTON, "Who's Online (compact)")
    if not who:
        fail("no item Who's Online (compact) in Information")
        return
    first = information.getChildAtIndex(0)
    if not first.getState().contains(pyatspi.STATE_SHOWING):
        fail("the open group's first item '%s' is not shown" % first.name)
    press(who)
    text = wait_for("the reply in the pane", lambda: "Command Successful" in text_of(pane) and text_of(pane))
    print("PANE " + repr(text), flush=True)
    if text and not wait_for("the pane's announcements to add up to its text", lambda: "".join(told) == text):
        print("TOLD " + repr("".join(told)), flush=True)
    # The reply's many lines came at once: a few announcements, not one a line.
    span = inserts[-1] - inserts[0] if inserts else 0
    print("ANNOUNCED %d times in %.2f s" % (len(inserts), span), flush=True)
    if len(inserts) > 3 + span / 0.25:
        fail("announced %d times in %.2f s, more than a few a second" % (len(inserts), span))
    pyatspi.Registry.deregisterEventListener(heard, "object:text-changed")
    select_first_line(pane, text)


def select_first_line(pane, text):
    """Ctrl+Home, Shift+End in the focused pane: caret and selection events, and the first line
    selected."""
    moves, selections = [], []
    def caret(event):
        if event.source == pane:
            (moves if event.type.startswith("object:text-caret-moved") else selections).append(event.detail1)
    pyatspi.Registry.registerEventListener(caret, "object:text-caret-moved", "object:text-selection-changed")
    pane.queryComponent().grabFocus()
    wait_for("the pane to have the focus", lambda: pane.getState().contains(pyatspi.STATE_FOCUSED))
    keys("key", "ctrl+End", "ctrl+Home", "shift+End")
    first = text.split("\n")[0] if text else ""
    selected = wait_for("the first line selected", lambda: pane.queryText().getSelection(0) == (0, len(first)))
    wait_for("the caret's and the selection's events", lambda: len(moves) >= 2 and selections)
    print("SELECTED %r moves=%r selections=%d" % (
        text_of(pane)[slice(*pane.queryText().getSelection(0))] if selected else None, moves, len(selections)),
        flush=True)
    pyatspi.Registry.deregisterEventListener(caret, "object:text-caret-moved", "object:text-selection-changed")


def keep_secret(frame, secret):
    """The password typed, saved, cleared, picked again and sent: never heard on the bus."""
    password = find(frame, pyatspi.ROLE_PASSWORD_TEXT)
    if not password:
        fail("no password field")
        return
    password.queryComponent().grabFocus()
    wait_for("PASSWORD to have the focus", lambda: password.getState().contains(pyatspi.STATE_FOCUSED))
    keys("type", "--delay", "20", secret)
    wait_for("the typed password", lambda: password.queryText().characterCount == len(secret))
    buttons = {b.name: b for b in walk(frame) if b.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    press(buttons["Save"])
    press(buttons["New"])
    wait_for("NEW to empty PASSWORD", lambda: password.queryText().characterCount == 0)
    site = find(frame, pyatspi.ROLE_TEXT, "Site name")
    site.queryComponent().grabFocus()
    wait_for("Site name to have the focus", lambda: site.getState().contains(pyatspi.STATE_FOCUSED))
    keys("type", "Staff")
    wait_for("the saved password picked", lambda: password.queryText().characterCount == len(secret))
    press(buttons["Log in"])
    wait_for("ONLINE", lambda: find(frame, pyatspi.ROLE_LABEL, "Online"))
    pump()
    read = []
    for node in walk(frame):
        read += [node.name or "", node.description or ""]
        try:
            read.append(text_of(node))
        except NotImplementedError:
            pass
    print("HEARD %d events, READ %d texts, PASSWORD %r" % (len(heard_texts), len(read), text_of(password)),
          flush=True)
    # Typed one key at a time, each character would come alone: only the echo may.
    for data in typed_echoes:
        if data.strip("*"):
            fail("PASSWORD told %r" % data)
    print("ECHOES %d" % len(typed_echoes), flush=True)
    for kind, data in heard_texts:
        if secret in data:
            fail("the password in %s: %r" % (kind, data))
    for data in read:
        if secret in data:
            fail("the password read from the window: %r" % data)


def start_orca(desktop, log):
    """Orca 43 with preferences of its own and no sound: what it would say goes to its debug
    output. Orca writes that to a file it opens itself; given a terminal, the writes come a
    line at a time, so the probe gives it one and copies what comes to log as it comes."""
    prefs = os.path.join(os.path.dirname(os.path.abspath(log)), "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    master, slave = pty.openpty()
    try:
        # Never --replace: that ends every Orca of this user, also another session's.
        orca = subprocess.Popen(["orca", "--debug", "--debug-file", "/dev/stdout", "-u", prefs],
                                stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL)
    except OSError as error:
        print("NO ORCA %s" % error, flush=True)
        return None
    finally:
        os.close(slave)
    threading.Thread(target=copy_output, args=(master, log), daemon=True).start()
    deadline = time.monotonic() + BOUND_S
    while time.monotonic() < deadline:
        pump()
        if orca.poll() is not None:
            print("NO ORCA it ended with %d (another Orca of this user runs?)" % orca.returncode, flush=True)
            return None
        if any(a.name == "orca" for a in walk_apps(desktop)):
            return orca
        time.sleep(0.1)
    print("NO ORCA not on the accessibility bus within %d s" % BOUND_S, flush=True)
    orca.kill()
    return None


def copy_output(master, log):
    with open(log, "ab") as out:
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's other side has closed
                return
            if not chunk:
                return
            out.write(chunk)
            out.flush()


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def hear_orca(log):
    """The summary of the last exchange in Orca's speech."""
    def spoken():
        lines = [l for l in read_text(log).splitlines() if "SPEECH OUTPUT:" in l and "SITE WHO:" in l]
        return lines[-1] if lines else None
    said = wait_for("Orca to speak the reply's summary", spoken)
    if said:
        print("SPOKEN " + said[said.index("SPEECH OUTPUT:"):], flush=True)


def walk_apps(desktop):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None:
            yield app


if __name__ == "__main__":
    sys.exit(main())
