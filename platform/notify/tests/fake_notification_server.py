#!/usr/bin/python3
"""A stand-in desktop notification server for tests.

Owns org.freedesktop.Notifications on the session bus, appends every Notify call to a log as
one JSON object per line (with the id it answered), runs the command given after "--" and
exits with its exit code.

    fake_notification_server.py --log FILE [--markup] [--control FILE] [--close-log FILE]
                                [--at-once ACTION ...] -- COMMAND [ARGS...]
    fake_notification_server.py --activated --log FILE [options as above]

With --activated the bus started it on demand (service activation, named in a .service
file): it takes the name at once, runs no command and ends with the bus.

With --close-log every CloseNotification call appends the id to FILE, one a line.

With --at-once ACTION (repeatable) the person presses each ACTION, in order, on the first
notification as soon as its Notify is answered (ActionInvoked right after the reply); with
--before-reply the signals go out before the reply instead.

With --control the server reads commands from FILE, one a line, as they are appended (without
--activated it starts without the name):
    own                   take the name (the server "appears")
    invoke ID ACTION      the person pressed ACTION on notification ID (ActionInvoked)
    close ID              the person dismissed notification ID (NotificationClosed, reason 2)
    spoof ID ACTION       another connection on the bus emits ActionInvoked for ID
    spoof-close ID        another connection on the bus emits NotificationClosed for ID
A spoofed signal has been passed on by the bus before the next command is carried out.
"""
import argparse
import json
import os
import subprocess
import sys

import dbus
import dbus.bus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log_path, markup, close_log, at_once, before_reply):
        super().__init__(bus, PATH)
        self.log_path = log_path
        self.markup = markup
        self.close_log = close_log
        self.at_once = at_once
        self.before_reply = before_reply
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup"] if self.markup else ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "heronway-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout,
               reply, error):
        self.last_id += 1
        entry = {
            "id": self.last_id,
            "app_name": str(app_name),
            "replaces_id": int(replaces_id),
            "app_icon": str(app_icon),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(a) for a in actions],
            "hints": {str(k): (bool(v) if isinstance(v, dbus.Boolean) else
                               int(v) if isinstance(v, (dbus.Byte, dbus.Int32, dbus.UInt32)) else
                               str(v)) for k, v in hints.items()},
            "expire_timeout": int(timeout),
        }
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        if not self.before_reply:
            reply(dbus.UInt32(self.last_id))
        if self.last_id == 1:
            for action in self.at_once:
                self.ActionInvoked(dbus.UInt32(1), action)
        if self.before_reply:
            reply(dbus.UInt32(self.last_id))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        if self.close_log:
            with open(self.close_log, "a", encoding="utf-8") as log:
                log.write("%d\n" % int(notification_id))
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


class Control:
    """Follows the control file and carries out each new line."""

    def __init__(self, path, bus, address, server):
        self.path = path
        self.bus = bus
        self.address = address
        self.server = server
        self.done = 0
        self.name = None
        self.other = None

    def spoof(self, member, signature, *args):
        """Emits the signal from a second connection, then waits until the bus has passed it on
        (the bus handles one connection's messages in order)."""
        if self.other is None:
            self.other = dbus.bus.BusConnection(self.address)
        message = dbus.lowlevel.SignalMessage(PATH, NAME, member)
        message.append(*args, signature=signature)
        self.other.send_message(message)
        self.other.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "GetId", "", ())

    def poll(self):
        try:
            with open(self.path, encoding="utf-8") as control:
                lines = control.read().split("\n")
        except FileNotFoundError:
            return
        complete = lines[:-1]  # the last piece may still be being written
        for line in complete[self.done:]:
            words = line.split()
            if words == ["own"]:
                self.name = dbus.service.BusName(NAME, self.bus, do_not_queue=True)
            elif len(words) == 3 and words[0] == "invoke":
                self.server.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
            elif len(words) == 2 and words[0] == "close":
                self.server.NotificationClosed(dbus.UInt32(int(words[1])), dbus.UInt32(2))
            elif len(words) == 3 and words[0] == "spoof":
                self.spoof("ActionInvoked", "us", dbus.UInt32(int(words[1])), words[2])
            elif len(words) == 2 and words[0] == "spoof-close":
                self.spoof("NotificationClosed", "uu", dbus.UInt32(int(words[1])), dbus.UInt32(2))
        self.done = len(complete)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--markup", action="store_true")
    parser.add_argument("--control")
    parser.add_argument("--close-log")
    parser.add_argument("--at-once", action="append", default=[])
    parser.add_argument("--before-reply", action="store_true")
    parser.add_argument("--activated", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command and not args.activated:
        parser.error("no command to run")

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    # Started by the bus, the server is told its address in DBUS_STARTER_ADDRESS; it ends
    # when that bus goes away.
    bus = dbus.StarterBus() if args.activated else dbus.SessionBus()
    address = os.environ["DBUS_STARTER_ADDRESS" if args.activated else "DBUS_SESSION_BUS_ADDRESS"]
    server = Server(bus, args.log, args.markup, args.close_log, args.at_once, args.before_reply)
    control = Control(args.control, bus, address, server) if args.control else None
    owns_at_start = args.activated or not control
    name = dbus.service.BusName(NAME, bus, do_not_queue=True) if owns_at_start else None
    open(args.log, "a").close()

    loop = GLib.MainLoop()
    child = subprocess.Popen(command) if command else None
    result = {}

    def poll():
        if control:
            control.poll()
        if child is None:
            return True
        code = child.poll()
        if code is None:
            return True
        result["code"] = code
        loop.quit()
        return False

    GLib.timeout_add(20, poll)
    loop.run()
    del server, name, control
    sys.exit(result["code"] if result["code"] >= 0 else 128 - result["code"])


if __name__ == "__main__":
    main()
