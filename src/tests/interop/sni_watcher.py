# A small StatusNotifierWatcher for the tray test, run with Debian's python3 under
# dbus-run-session: it owns the watcher's name, starts lumaro (argv[1]) with its data in argv[2],
# and when the item registers reads its properties and menu back, hides the home window through
# the application's own close-to-tray, clicks the icon (Activate) and then the menu's last entry.
# What it saw is printed as one JSON line; the C++ test judges it.
import json
import os
import queue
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
seen = {}
lines = queue.Queue()
app = None


def read_lines(stream):
    for raw in stream:
        lines.put(json.loads(raw))


def wait_for(predicate, seconds=20):
    while True:
        try:
            line = lines.get(timeout=seconds)
        except queue.Empty:
            return None
        if predicate(line):
            return line


def send(message):
    app.stdin.write(json.dumps(message) + "\n")
    app.stdin.flush()


def main_window_notice(visible):
    return lambda l: (l.get("type") == "window" and l["window"]["label"] == "main"
                      and l["window"]["visible"] == visible)


def exercise(service, sender):
    try:
        item = bus.get_object(service, "/StatusNotifierItem")
        props = item.GetAll("org.kde.StatusNotifierItem", dbus_interface="org.freedesktop.DBus.Properties")
        seen["owner_matches"] = bus.get_name_owner(service) == sender
        seen["id"] = str(props["Id"])
        seen["title"] = str(props["Title"])
        seen["tooltip"] = str(props["ToolTip"][2])
        seen["menu_path"] = str(props["Menu"])
        seen["item_is_menu"] = bool(props["ItemIsMenu"])
        seen["pixmaps"] = [[int(w), int(h), len(data)] for (w, h, data) in props["IconPixmap"]]
        menu = bus.get_object(service, str(props["Menu"]))
        revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface="com.canonical.dbusmenu")
        seen["labels"] = [str(child[1]["label"]) for child in layout[2]]
        seen["tray_notice"] = wait_for(lambda l: l.get("type") == "tray") or {}
        send({"type": "invoke", "id": 1, "command": "set_keep_in_tray", "args": {"enabled": True}})
        wait_for(lambda l: l.get("type") == "reply" and l.get("id") == 1)
        send({"type": "window", "label": "main", "action": "close"})
        seen["hidden"] = wait_for(main_window_notice(False)) is not None
        item.Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem")
        seen["shown_by_activate"] = wait_for(main_window_notice(True)) is not None
        last = len(layout[2])
        menu.Event(last, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface="com.canonical.dbusmenu")
        seen["exit_code"] = app.wait(timeout=20)
    except Exception as error:  # reported to the C++ test, which fails on it
        seen["error"] = repr(error)
    loop.quit()
    return False


class Watcher(dbus.service.Object):
    @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        seen["registered"] = str(service)
        GLib.idle_add(exercise, str(service), sender)


def start_app():
    global app
    home = sys.argv[2]
    env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_STATE_HOME=home + "/state", HOME=home + "/home")
    app = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
    threading.Thread(target=read_lines, args=(app.stdout,), daemon=True).start()
    return False


name = dbus.service.BusName("org.kde.StatusNotifierWatcher", bus)
watcher = Watcher(bus, "/StatusNotifierWatcher")
GLib.idle_add(start_app)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
if app is not None and app.poll() is None:
    app.kill()
print(json.dumps(seen))
