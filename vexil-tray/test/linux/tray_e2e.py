#!/usr/bin/python3
"""End to end: the built vexil-tray on a private session bus.

    dbus-run-session -- python3 tray_e2e.py <vexil-tray> <libhidsim.so> <work folder>

A fake StatusNotifierWatcher (fake_watcher.py, recording each
RegisterStatusNotifierItem) stands for the panel and dbusmock's
notification_daemon template for the notification server. vexil-tray runs
against a simulated Viper V2 Pro with libhidsim preloaded; its battery is a
file the simulated mouse re-reads at each request.

1. Without a watcher, and before the notification server starts: the
   no-tray line appears once on stderr, and a watcher appearing later gets
   a registration. A warning without a notification server is logged and
   the program carries on; SIGTERM ends it with status 0.
2. With a watcher and a notification server: the item registers under its
   bus name; its properties, tooltip and menu layout read as the panel
   would show them; "Open Vexil" starts the vexil-gui found first on PATH
   (a stub recording its arguments) for that mouse; a battery under --warn
   for two readings in a row gives exactly one notification; "Quit" ends
   the program with status 0.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

import dbus
import dbusmock

TRAY, HIDSIM, WORK = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))

MOUSE = "Razer Viper V2 Pro (Wireless)"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
WATCHER = "org.kde.StatusNotifierWatcher"
PROPERTIES = "org.freedesktop.DBus.Properties"
NO_TRAY = ("vexil-tray: no system tray found; notifications still work. On GNOME, the AppIndicator "
           "extension (gnome-shell-extension-appindicator) shows the icon.")
TIMEOUT = 60  # seconds; generous for a loaded machine

bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def start_watcher(record):
    process = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_watcher.py"), record])
    wait_until(lambda: bus.name_has_owner(WATCHER), "the watcher's name")
    return process


def stop(process):
    process.terminate()
    process.wait()


def stop_watcher(process):
    stop(process)
    wait_until(lambda: not bus.name_has_owner(WATCHER), "the watcher's name to go")


def registrations(record):
    if not os.path.exists(record):
        return []
    with open(record) as f:
        return f.read().split()


def notifications(daemon):
    return [args for _, args in daemon.GetMethodCalls("Notify")]


def start_tray(name, battery_file):
    out = open(os.path.join(WORK, name + ".err"), "w")
    env = dict(os.environ,
               LD_PRELOAD=HIDSIM,
               HIDSIM_MICE="00a6,battery=78",
               HIDSIM_BATTERY_FILE=battery_file,
               PATH=os.path.join(WORK, "bin") + os.pathsep + os.environ["PATH"],
               # The preloaded library comes before the sanitizer runtime.
               ASAN_OPTIONS="verify_asan_link_order=0",
               # No session of the developer's: a private, empty run-time folder.
               XDG_RUNTIME_DIR=os.path.join(WORK, name + ".runtime"))
    env.pop("WAYLAND_DISPLAY", None)
    os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
    return subprocess.Popen([TRAY, "-vv", "--warn", "15"], env=env, stdout=out, stderr=out)


def item_name(tray):
    return "org.kde.StatusNotifierItem-%d-1" % tray.pid


def expect_exit(tray, name, how):
    try:
        status = tray.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        tray.kill()
        status = tray.wait()
        check(False, "%s: still running after %s" % (name, how))
    check(status == 0, "%s: exit status %s after %s" % (name, status, how))


def write_battery(path, text):
    # Replaced whole, so the simulated mouse never reads half a file.
    with open(path + ".new", "w") as f:
        f.write(text + "\n")
    os.replace(path + ".new", path)


def make_stub_gui():
    os.makedirs(os.path.join(WORK, "bin"), exist_ok=True)
    stub = os.path.join(WORK, "bin", "vexil-gui")
    record = os.path.join(WORK, "gui-arguments")
    with open(stub, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s.new' && mv '%s.new' '%s'\n" % (record, record, record))
    os.chmod(stub, 0o755)
    return record


def layout_of(menu):
    revision, (root_id, root_props, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"))
    return root_id, [(int(c[0]), {str(k): v for k, v in c[1].items()}) for c in children]


def click(menu, item_id):
    menu.Event(dbus.Int32(item_id), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0))


def with_watcher(daemon):
    watcher = os.path.join(WORK, "registrations-1")
    watcher_process = start_watcher(watcher)
    battery = os.path.join(WORK, "battery-1")
    write_battery(battery, "78")
    gui_record = make_stub_gui()
    tray = start_tray("with-watcher", battery)
    name = item_name(tray)
    try:
        wait_until(lambda: name in registrations(watcher), "the item's registration")
        check(registrations(watcher) == [name], "registrations: %r" % registrations(watcher))

        item_object = bus.get_object(name, "/StatusNotifierItem")

        def prop(key):
            return item_object.Get(ITEM_IFACE, key, dbus_interface=PROPERTIES)

        for key, expected in [("Category", "Hardware"), ("Id", "vexil-tray"), ("Title", "Vexil"),
                              ("Status", "Active"), ("IconName", ""), ("ItemIsMenu", False),
                              ("Menu", "/MenuBar")]:
            check(prop(key) == expected, "%s is %r, not %r" % (key, prop(key), expected))
        tool_tip = prop("ToolTip")
        check(str(tool_tip[2]) == MOUSE + ": 78 %", "ToolTip title: %r" % tool_tip[2])
        pixmaps = prop("IconPixmap")
        check([(int(w), int(h)) for w, h, _ in pixmaps] == [(22, 22), (32, 32), (48, 48)],
              "IconPixmap sizes: %r" % [(int(w), int(h)) for w, h, _ in pixmaps])
        for w, h, data in pixmaps:
            check(len(data) == w * h * 4, "IconPixmap %d: %d bytes" % (w, len(data)))
            # ARGB in network order: alpha first, and some of it opaque.
            check(any(data[i] == 255 for i in range(0, len(data), 4)), "IconPixmap %d: nothing opaque" % w)

        menu_object = bus.get_object(name, "/MenuBar")
        menu = dbus.Interface(menu_object, MENU_IFACE)
        check(menu_object.Get(MENU_IFACE, "Version", dbus_interface=PROPERTIES) == 3, "menu Version")
        root_id, children = layout_of(menu)
        check(root_id == 0, "menu root id %r" % root_id)
        check([(i, str(p["label"])) for i, p in children] ==
              [(1, MOUSE + ": 78 %"), (2, "Open Vexil"), (3, "Refresh"), (4, "Quit")],
              "menu items: %r" % children)
        check(children[0][1].get("enabled") == False, "the battery line is not disabled")
        check(all("enabled" not in p for _, p in children[1:]), "an action is disabled")
        check(menu.GetProperty(1, "label") == MOUSE + ": 78 %", "GetProperty(1, label)")

        # "Open Vexil": the stub on PATH, for this mouse.
        click(menu, 2)
        wait_until(lambda: os.path.exists(gui_record), "the stub vexil-gui to start")
        with open(gui_record) as f:
            arguments = f.read().split()
        check(arguments == ["--device", "1532:00a6"], "vexil-gui started with %r" % arguments)

        # Under --warn: two readings in a row below it, then one notification.
        write_battery(battery, "12")
        click(menu, 3)
        check(str(prop("ToolTip")[2]) == MOUSE + ": 12 %", "ToolTip after Refresh: %r" % prop("ToolTip")[2])
        check(prop("Status") == "NeedsAttention", "Status under --warn: %r" % prop("Status"))
        click(menu, 3)
        sent = wait_until(lambda: notifications(daemon), "the low-battery notification")
        app, replaces, icon, title, body, actions, hints, expire = sent[0]
        check((str(app), int(replaces), str(title), str(body)) ==
              ("Vexil", 0, "Mouse battery low", MOUSE + ": 12 %"), "notification: %r" % (sent[0],))
        check(int(hints.get("urgency", -1)) == 1, "urgency hint: %r" % hints)
        # The menu opening reads again, still under --warn: no second one.
        menu.AboutToShow(0)
        check(str(layout_of(menu)[1][0][1]["label"]) == MOUSE + ": 12 %", "menu line after the drop")

        click(menu, 4)
        expect_exit(tray, "with a watcher", "Quit")
        # Its last messages have reached the mocks once its name is gone.
        wait_until(lambda: not bus.name_has_owner(name), "the item's name to go")
        check(len(notifications(daemon)) == 1, "notifications: %r" % notifications(daemon))
        with open(os.path.join(WORK, "with-watcher.err")) as f:
            check(NO_TRAY not in f.read(), "the no-tray line with a watcher present")
    finally:
        if tray.poll() is None:
            tray.kill()
        stop_watcher(watcher_process)


def without_watcher_or_notifications():
    # Under --warn from the start: the second reading warns, with no
    # notification server to show it.
    battery = os.path.join(WORK, "battery-2")
    write_battery(battery, "12")
    tray = start_tray("without-watcher", battery)
    name = item_name(tray)
    err_path = os.path.join(WORK, "without-watcher.err")
    watcher_process = None
    try:
        def err_text():
            with open(err_path) as f:
                return f.read()

        wait_until(lambda: NO_TRAY in err_text(), "the no-tray line")
        wait_until(lambda: bus.name_has_owner(name), "the item's bus name")
        watcher = os.path.join(WORK, "registrations-2")
        watcher_process = start_watcher(watcher)
        wait_until(lambda: name in registrations(watcher), "a registration with the watcher that appeared")
        check(registrations(watcher) == [name], "registrations: %r" % registrations(watcher))

        menu = dbus.Interface(bus.get_object(name, "/MenuBar"), MENU_IFACE)
        click(menu, 3)
        wait_until(lambda: "no notification shown" in err_text(), "the missing notification server's warning")
        check(tray.poll() is None, "ended without a notification server")
        check(str(layout_of(menu)[1][0][1]["label"]) == MOUSE + ": 12 %", "menu line without notifications")

        tray.send_signal(signal.SIGTERM)
        expect_exit(tray, "without a watcher", "SIGTERM")
        check(err_text().count(NO_TRAY) == 1, "the no-tray line %d times" % err_text().count(NO_TRAY))
    finally:
        if tray.poll() is None:
            tray.kill()
        if watcher_process:
            stop_watcher(watcher_process)


def run(step):
    try:
        step()
    except (AssertionError, dbus.DBusException) as e:
        check(False, str(e))


def main():
    # A fresh folder: a stale record of the stub's arguments would pass.
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    daemon_process = None
    try:
        run(without_watcher_or_notifications)
        daemon_process, daemon_object = dbusmock.DBusTestCase.spawn_server_template(
            "notification_daemon", {}, stdout=subprocess.DEVNULL)
        run(lambda: with_watcher(dbus.Interface(daemon_object, dbusmock.MOCK_IFACE)))
    finally:
        if daemon_process:
            stop(daemon_process)
    if failures:
        for name in ("with-watcher.err", "without-watcher.err"):
            path = os.path.join(WORK, name)
            if os.path.exists(path):
                print("--- " + name, file=sys.stderr)
                with open(path) as f:
                    sys.stderr.write(f.read())
        sys.exit(1)
    print("tray end to end: all checks passed")


main()
