#!/usr/bin/python3
"""A panel's StatusNotifierWatcher for the tray's end-to-end test.

    fake_watcher.py <record file>

Like a panel, it exports its object before it takes the name, so an item
that registers the moment the name appears is answered. Each registration
adds the item's name as one line to the record file.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

RECORD = sys.argv[1]
WATCHER = "org.kde.StatusNotifierWatcher"


class Watcher(dbus.service.Object):
    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierItem(self, service):
        with open(RECORD, "a") as f:
            f.write(service + "\n")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
watcher = Watcher(bus, "/StatusNotifierWatcher")
name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
GLib.MainLoop().run()
