#!/usr/bin/python3
"""A stand-in desktop notification server for tests.

Owns org.freedesktop.Notifications on the session bus, appends every Notify call to a log as
one JSON object per line (with the id it answered), runs the command given after "--" and
exits with its exit code.

    fake_notification_server.py --log FILE [--markup] [--control FILE] -- COMMAND [ARGS...]

With --control the server starts without the name and reads commands from FILE, one a line,
as they are appended:
    own                 take the name (the server "appears")
    invoke ID ACTION    the person pressed ACTION on notification ID (ActionInvoked)
    close ID            the person dismissed notification ID (NotificationClosed, reason 2)
"""
import argparse
import json
import subprocess
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log_path, markup):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.log_path = log_path
        self.markup = markup
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup"] if self.markup else ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "heronway-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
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
        return self.last_id

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


class Control:
    """Follows the control file and carries out each new line."""

    def __init__(self, path, bus, server):
        self.path = path
        self.bus = bus
        self.server = server
        self.done = 0
        self.name = None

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
        self.done = len(complete)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--markup", action="store_true")
    parser.add_argument("--control")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command to run")

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, args.log, args.markup)
    control = Control(args.control, bus, server) if args.control else None
    name = None if control else dbus.service.BusName(NAME, bus, do_not_queue=True)
    open(args.log, "a").close()

    loop = GLib.MainLoop()
    child = subprocess.Popen(command)
    result = {}

    def poll():
        if control:
            control.poll()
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
