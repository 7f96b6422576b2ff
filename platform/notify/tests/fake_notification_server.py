#!/usr/bin/python3
"""A stand-in desktop notification server for tests.

Owns org.freedesktop.Notifications on the session bus, appends every Notify call to a log as
one JSON object per line, runs the command given after "--" and exits with its exit code.

    fake_notification_server.py --log FILE [--markup] -- COMMAND [ARGS...]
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
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--markup", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command to run")

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    server = Server(bus, args.log, args.markup)
    open(args.log, "a").close()

    loop = GLib.MainLoop()
    child = subprocess.Popen(command)
    result = {}

    def poll():
        code = child.poll()
        if code is None:
            return True
        result["code"] = code
        loop.quit()
        return False

    GLib.timeout_add(20, poll)
    loop.run()
    del server, name
    sys.exit(result["code"] if result["code"] >= 0 else 128 - result["code"])


if __name__ == "__main__":
    main()
