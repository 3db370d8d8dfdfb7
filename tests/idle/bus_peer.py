#!/usr/bin/python3
"""The idle tests' peers on the session bus ($DBUS_SESSION_BUS_ADDRESS):

  bus_peer.py inhibit   holds an Inhibit on org.freedesktop.ScreenSaver, as a
                        video player does; prints "held COOKIE"; a line "release"
                        calls UnInhibit, and the end of its input leaves the bus
  bus_peer.py uninhibit COOKIE
                        calls UnInhibit with another program's cookie; prints
                        "lifted" or the D-Bus error's name
  bus_peer.py flood N   calls Inhibit N times, many calls in flight at once; prints
                        "granted G refused R ERRORS..." and holds what it was
                        granted until the end of its input
  bus_peer.py own NAME  takes the name on the bus, as a desktop's screen saver
                        daemon does; prints "owned", and leaves at the end of its input
  bus_peer.py owner     prints "owned" or "free": whether org.freedesktop.ScreenSaver
                        has an owner
  bus_peer.py gnome     GNOME's session manager and screen saver as far as the
                        watcher asks them: lines "inhibit", "uninhibit" (IsInhibited
                        with flag 8 and the signals that go with it), "blank",
                        "unblank" (ActiveChanged); prints "ready"
  bus_peer.py logind    logind's Manager as far as the watcher asks it, on the bus it
                        is given as the session bus: prints "ready", then
                        "LockSession ID TIME" for each call (TIME: CLOCK_MONOTONIC)
  bus_peer.py key       presses and releases the space bar through Mutter's
                        remote desktop interface
"""
import sys
import threading
import time

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()


def say(line):
    print(line, flush=True)


SERVICE = "org.freedesktop.ScreenSaver"


def inhibit():
    cookie = call(SERVICE, "/org/freedesktop/ScreenSaver", SERVICE, "Inhibit",
                  GLib.Variant("(ss)", ("idle test", "a video plays")))[0]
    say("held %d" % cookie)
    for line in sys.stdin:
        if line.strip() == "release":
            call("org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "UnInhibit",
                 GLib.Variant("(u)", (cookie,)))
            say("released")
    bus.close_sync(None)


def error_name(error):
    return Gio.DBusError.get_remote_error(error) or error.message


def uninhibit(cookie):
    try:
        call(SERVICE, "/org/freedesktop/ScreenSaver", SERVICE, "UnInhibit", GLib.Variant("(u)", (int(cookie),)))
        say("lifted")
    except GLib.Error as error:
        say(error_name(error))


def flood(count):
    count = int(count)
    loop = GLib.MainLoop()
    state = {"sent": 0, "pending": 0, "granted": 0, "errors": {}}
    in_flight = 2000  # below the bus's bound on a connection's unanswered calls

    def send():
        while state["sent"] < count and state["pending"] < in_flight:
            state["sent"] += 1
            state["pending"] += 1
            bus.call(SERVICE, "/org/freedesktop/ScreenSaver", SERVICE, "Inhibit",
                     GLib.Variant("(ss)", ("flood", "call %d" % state["sent"])), None, Gio.DBusCallFlags.NONE, 60000,
                     None, answered)
        if not state["pending"]:
            loop.quit()

    def answered(connection, result):
        state["pending"] -= 1
        try:
            connection.call_finish(result)
            state["granted"] += 1
        except GLib.Error as error:
            name = error_name(error)
            state["errors"][name] = state["errors"].get(name, 0) + 1
        send()

    send()
    loop.run()
    refused = sum(state["errors"].values())
    say("granted %d refused %d %s" % (state["granted"], refused, " ".join(sorted(state["errors"]))))
    sys.stdin.read()
    bus.close_sync(None)


def own(name):
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", (name, 4)))
    say("owned")
    sys.stdin.read()


def owner():
    owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                 GLib.Variant("(s)", (SERVICE,)))[0]
    say("owned" if owned else "free")


GNOME = """
<node>
  <interface name="org.gnome.SessionManager">
    <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
    <signal name="InhibitorAdded"><arg type="o"/></signal>
    <signal name="InhibitorRemoved"><arg type="o"/></signal>
  </interface>
  <interface name="org.gnome.ScreenSaver">
    <method name="GetActive"><arg type="b" direction="out"/></method>
    <signal name="ActiveChanged"><arg type="b"/></signal>
  </interface>
</node>"""
IDLE_FLAG = 8


def gnome():
    node = Gio.DBusNodeInfo.new_for_xml(GNOME)
    state = {"inhibited": False, "blanked": False}

    def method(connection, sender, path, interface, name, args, invocation):
        if name == "IsInhibited":
            invocation.return_value(GLib.Variant("(b)", (bool(args[0] & IDLE_FLAG) and state["inhibited"],)))
        else:
            invocation.return_value(GLib.Variant("(b)", (state["blanked"],)))

    bus.register_object("/org/gnome/SessionManager", node.interfaces[0], method)
    bus.register_object("/org/gnome/ScreenSaver", node.interfaces[1], method)
    for name in ("org.gnome.SessionManager", "org.gnome.ScreenSaver"):
        call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
             GLib.Variant("(su)", (name, 4)))
    loop = GLib.MainLoop()

    def command(line):
        if line in ("inhibit", "uninhibit"):
            state["inhibited"] = line == "inhibit"
            signal = "InhibitorAdded" if state["inhibited"] else "InhibitorRemoved"
            bus.emit_signal(None, "/org/gnome/SessionManager", "org.gnome.SessionManager", signal,
                            GLib.Variant("(o)", ("/org/gnome/SessionManager/Inhibitor1",)))
        elif line in ("blank", "unblank"):
            state["blanked"] = line == "blank"
            bus.emit_signal(None, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged",
                            GLib.Variant("(b)", (state["blanked"],)))
        bus.flush_sync(None)
        say("done " + line)

    def read():
        for line in sys.stdin:
            GLib.idle_add(command, line.strip())
        GLib.idle_add(loop.quit)

    threading.Thread(target=read, daemon=True).start()
    say("ready")
    loop.run()


LOGIND = """
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="LockSession"><arg type="s" direction="in"/></method>
  </interface>
</node>"""


def logind():
    node = Gio.DBusNodeInfo.new_for_xml(LOGIND)

    def method(connection, sender, path, interface, name, args, invocation):
        say("%s %s %.3f" % (name, args[0], time.monotonic()))
        invocation.return_value(None)

    bus.register_object("/org/freedesktop/login1", node.interfaces[0], method)
    call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
         GLib.Variant("(su)", ("org.freedesktop.login1", 4)))
    say("ready")
    GLib.MainLoop().run()


def key():
    name = "org.gnome.Mutter.RemoteDesktop"
    session = call(name, "/org/gnome/Mutter/RemoteDesktop", name, "CreateSession")[0]
    call(name, session, name + ".Session", "Start")
    for pressed in (True, False):
        call(name, session, name + ".Session", "NotifyKeyboardKeysym", GLib.Variant("(ub)", (0x20, pressed)))
    call(name, session, name + ".Session", "Stop")


{"inhibit": inhibit, "uninhibit": uninhibit, "flood": flood, "own": own, "owner": owner, "logind": logind, "gnome": gnome,
 "key": key}[sys.argv[1]](*sys.argv[2:])
