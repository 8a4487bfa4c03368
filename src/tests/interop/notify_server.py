# A small freedesktop notification server for the desktop_notify test, run with Debian's python3
# under dbus-run-session: it owns "org.freedesktop.Notifications", runs `lumaro invoke
# desktop_notify` (argv[1]) once per title and body pair given as JSON in argv[3], with HOME and
# the XDG folders under argv[2], records every Notify call and prints what it saw as one JSON line.
import json
import os
import subprocess
import sys
import threading

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()
seen = {"notifications": [], "answers": []}


class Server(dbus.service.Object):
    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        seen["notifications"].append({"app": str(app), "title": str(summary), "body": str(body),
                                      "actions": len(actions), "timeout": int(timeout)})
        return len(seen["notifications"])


name = dbus.service.BusName("org.freedesktop.Notifications", bus)
server = Server(bus, "/org/freedesktop/Notifications")


def invoke_all():
    home = sys.argv[2]
    env = dict(os.environ, HOME=os.path.join(home, "home"), XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_STATE_HOME=os.path.join(home, "state"))
    for call in json.loads(sys.argv[3]):
        done = subprocess.run([sys.argv[1], "invoke", "desktop_notify", json.dumps(call)], env=env,
                              capture_output=True, text=True, timeout=60)
        seen["answers"].append({"status": done.returncode, "out": done.stdout.strip(), "err": done.stderr.strip()})
    GLib.idle_add(loop.quit)


threading.Thread(target=invoke_all, daemon=True).start()
loop.run()
print(json.dumps(seen))
