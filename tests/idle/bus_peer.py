#!/usr/bin/python3
"""The idle tests' peers on the session bus ($DBUS_SESSION_BUS_ADDRESS):

  bus_peer.py inhibit   holds an Inhibit on org.freedesktop.ScreenSaver, as a
                        video player does; prints "held"; a line "release" calls
                        UnInhibit, and the end of its input leaves the bus
  bus_peer.py gnome     GNOME's session manager and screen saver as far as the
                        watcher asks them: lines "inhibit", "uninhibit" (IsInhibited
                        with flag 8 and the signals that go with it), "blank",
                        "unblank" (ActiveChanged); prints "ready"
  bus_peer.py key       presses and releases the space bar through Mutter's
                        remote desktop interface
"""
import sys
import threading

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()


def say(line):
    print(line, flush=True)


def inhibit():
    cookie = call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                  "Inhibit", GLib.Variant("(ss)", ("idle test", "a video plays")))[0]
    say("held")
    for line in sys.stdin:
        if line.strip() == "release":
            call("org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "UnInhibit",
                 GLib.Variant("(u)", (cookie,)))
            say("released")
    bus.close_sync(None)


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


def key():
    name = "org.gnome.Mutter.RemoteDesktop"
    session = call(name, "/org/gnome/Mutter/RemoteDesktop", name, "CreateSession")[0]
    call(name, session, name + ".Session", "Start")
    for pressed in (True, False):
        call(name, session, name + ".Session", "NotifyKeyboardKeysym", GLib.Variant("(ub)", (0x20, pressed)))
    call(name, session, name + ".Session", "Stop")


{"inhibit": inhibit, "gnome": gnome, "key": key}[sys.argv[1]]()
