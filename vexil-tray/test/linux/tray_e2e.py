#!/usr/bin/python3
"""End to end: the built vexil-tray on a private session bus.

    dbus-run-session -- python3 tray_e2e.py <vexil-tray> <libhidsim.so> <work folder>

A fake StatusNotifierWatcher (fake_watcher.py, recording each
RegisterStatusNotifierItem) stands for the panel and dbusmock's
notification_daemon template for the notification server. vexil-tray runs
against a simulated Viper V2 Pro with libhidsim preloaded; its battery is a
file the simulated mouse re-reads at each request.

Only scheduled readings (at start, then every minute) warn, so each
warning below takes about a minute of real time.

1. Without a watcher, and before the notification server starts: the
   no-tray line appears once on stderr, and a watcher appearing later gets
   a registration. A warning without a notification server is logged and
   the program carries on; SIGTERM ends it with status 0.
2. With a watcher and a notification server: the item registers under its
   bus name; its properties, tooltip and menu layout read as the panel
   would show them, the attention icon drawn as the icon; "Open Vexil"
   starts the vexil-gui found first on PATH (a stub recording its
   arguments) for that mouse; a second tray for the same mouse leaves with
   its message and registers nothing, while one for another --device runs;
   menu calls are answered at once and 200 Refresh clicks cost at most one
   reading, with the mouse awake and with one that answers only at the
   transport's deadline; a battery under --warn for two scheduled readings
   gives exactly one notification, however often Refresh is clicked;
   "Quit" ends the program with status 0.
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
# Until the second scheduled reading, a minute after the first.
WARN_TIMEOUT = 150
# The longest a menu call may take: less than one exchange with a mouse
# that answers only at the transport's deadline (0.5 s), so a reply that
# waited for a reading fails.
REPLY_BOUND = 0.4
# Requests closer than this to the last reading are merged into it.
MERGE_WINDOW = 5
# The battery level request (class 07, id 80) in hidsim's log of reports
# sent: one per reading.
LEVEL_REQUEST = "0780"

bus = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def wait_until(condition, what, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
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


def start_tray(name, battery_file, *options):
    out = open(os.path.join(WORK, name + ".err"), "w")
    env = dict(os.environ,
               LD_PRELOAD=HIDSIM,
               HIDSIM_MICE="00a6,battery=78",
               HIDSIM_BATTERY_FILE=battery_file,
               HIDSIM_LOG=os.path.join(WORK, name + ".hidsim"),
               PATH=os.path.join(WORK, "bin") + os.pathsep + os.environ["PATH"],
               # The preloaded library comes before the sanitizer runtime.
               ASAN_OPTIONS="verify_asan_link_order=0",
               # No session of the developer's: a private, empty run-time folder.
               XDG_RUNTIME_DIR=os.path.join(WORK, name + ".runtime"))
    env.pop("WAYLAND_DISPLAY", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], 0o700, exist_ok=True)
    return subprocess.Popen([TRAY, "-vv", "--warn", "15", *options], env=env, stdout=out, stderr=out)


def readings(name):
    """The readings the tray started `name` has made so far."""
    path = os.path.join(WORK, name + ".hidsim")
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return sum(1 for line in f if line.split()[1] == "write" and line.split()[3][14:18] == LEVEL_REQUEST)


def timed(call):
    start = time.monotonic()
    call()
    return time.monotonic() - start


def refresh_clicks(menu, count):
    events = [dbus.Struct((dbus.Int32(3), "clicked", dbus.String("", variant_level=1), dbus.UInt32(0)))
              for _ in range(count)]
    unknown = menu.EventGroup(dbus.Array(events, signature="(isvu)"))
    check(list(unknown) == [], "EventGroup: unknown ids %r" % unknown)


def check_menu_calls_wait_for_no_reading(name, tray_name, menu):
    """200 Refresh clicks, then the menu opening, each once a reading is
    due: each is answered at once and costs exactly one reading, made
    after the reply."""
    for what, call in [("EventGroup of 200 Refresh clicks", lambda: refresh_clicks(menu, 200)),
                       ("AboutToShow", lambda: menu.AboutToShow(0))]:
        time.sleep(MERGE_WINDOW + 0.5)
        before = readings(tray_name)
        took = timed(call)
        print("%s, %s: answered in %.1f ms" % (name, what, took * 1000))
        check(took < REPLY_BOUND, "%s, %s: answered after %.3f s" % (name, what, took))
        wait_until(lambda: readings(tray_name) > before, "%s, %s: the reading" % (name, what))
        time.sleep(1.5)  # a late mouse's reading ends; any second one would start
        check(readings(tray_name) == before + 1,
              "%s, %s: %d readings" % (name, what, readings(tray_name) - before))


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
    # Under --warn from the start: the next scheduled reading warns.
    battery = os.path.join(WORK, "battery-1")
    write_battery(battery, "12")
    gui_record = make_stub_gui()
    tray = start_tray("with-watcher", battery)
    name = item_name(tray)
    others = []
    try:
        wait_until(lambda: name in registrations(watcher), "the item's registration")
        check(registrations(watcher) == [name], "registrations: %r" % registrations(watcher))

        item_object = bus.get_object(name, "/StatusNotifierItem")

        def prop(key):
            return item_object.Get(ITEM_IFACE, key, dbus_interface=PROPERTIES)

        for key, expected in [("Category", "Hardware"), ("Id", "vexil-tray"), ("Title", "Vexil"),
                              ("Status", "NeedsAttention"), ("IconName", ""), ("ItemIsMenu", False),
                              ("Menu", "/MenuBar")]:
            check(prop(key) == expected, "%s is %r, not %r" % (key, prop(key), expected))
        tool_tip = prop("ToolTip")
        check(str(tool_tip[2]) == MOUSE + ": 12 %", "ToolTip title: %r" % tool_tip[2])
        pixmaps = prop("IconPixmap")
        check([(int(w), int(h)) for w, h, _ in pixmaps] == [(22, 22), (32, 32), (48, 48)],
              "IconPixmap sizes: %r" % [(int(w), int(h)) for w, h, _ in pixmaps])
        for w, h, data in pixmaps:
            check(len(data) == w * h * 4, "IconPixmap %d: %d bytes" % (w, len(data)))
            # ARGB in network order: alpha first, and some of it opaque.
            check(any(data[i] == 255 for i in range(0, len(data), 4)), "IconPixmap %d: nothing opaque" % w)
        # A panel may switch to the attention icon while NeedsAttention.
        check(prop("AttentionIconPixmap") == pixmaps, "AttentionIconPixmap is not the icon")

        menu_object = bus.get_object(name, "/MenuBar")
        menu = dbus.Interface(menu_object, MENU_IFACE)
        check(menu_object.Get(MENU_IFACE, "Version", dbus_interface=PROPERTIES) == 3, "menu Version")
        root_id, children = layout_of(menu)
        check(root_id == 0, "menu root id %r" % root_id)
        check([(i, str(p["label"])) for i, p in children] ==
              [(1, MOUSE + ": 12 %"), (2, "Open Vexil"), (3, "Refresh"), (4, "Quit")],
              "menu items: %r" % children)
        check(children[0][1].get("enabled") == False, "the battery line is not disabled")
        check(all("enabled" not in p for _, p in children[1:]), "an action is disabled")
        check(menu.GetProperty(1, "label") == MOUSE + ": 12 %", "GetProperty(1, label)")

        # "Open Vexil": the stub on PATH, for this mouse.
        click(menu, 2)
        wait_until(lambda: os.path.exists(gui_record), "the stub vexil-gui to start")
        with open(gui_record) as f:
            arguments = f.read().split()
        check(arguments == ["--device", "1532:00a6"], "vexil-gui started with %r" % arguments)

        # Awake: Refresh shows a new level at once, and only scheduled
        # readings count towards the warning.
        write_battery(battery, "13")
        check_menu_calls_wait_for_no_reading("awake", "with-watcher", menu)
        check(str(prop("ToolTip")[2]) == MOUSE + ": 13 %", "ToolTip after Refresh: %r" % prop("ToolTip")[2])

        # One tray per selection: the same one again leaves at once.
        again = start_tray("again", battery)
        expect_exit(again, "a second tray", "starting")
        with open(os.path.join(WORK, "again.err")) as f:
            said = f.read()
        check("vexil-tray is already running" in said, "a second tray said %r" % said)
        check(readings("again") == 0, "a second tray read the mouse")
        check(registrations(watcher) == [name], "registrations after a second tray: %r" % registrations(watcher))

        # Another --device is another tray, here on a mouse that answers only
        # at the transport's deadline.
        asleep = os.path.join(WORK, "battery-asleep")
        write_battery(asleep, "asleep")
        other = start_tray("other-device", asleep, "--device", "1532:00a6")
        others.append(other)
        other_name = item_name(other)
        wait_until(lambda: other_name in registrations(watcher), "the other tray's registration")
        other_menu = dbus.Interface(bus.get_object(other_name, "/MenuBar"), MENU_IFACE)
        check_menu_calls_wait_for_no_reading("asleep", "other-device", other_menu)
        other.send_signal(signal.SIGTERM)
        expect_exit(other, "another --device", "SIGTERM")

        check(notifications(daemon) == [], "a warning from readings on demand: %r" % notifications(daemon))
        sent = wait_until(lambda: notifications(daemon), "the low-battery notification", WARN_TIMEOUT)
        app, replaces, icon, title, body, actions, hints, expire = sent[0]
        check((str(app), int(replaces), str(title), str(body)) ==
              ("Vexil", 0, "Mouse battery low", MOUSE + ": 13 %"), "notification: %r" % (sent[0],))
        check(int(hints.get("urgency", -1)) == 1, "urgency hint: %r" % hints)
        # The menu opening reads again, still under --warn: no second one.
        menu.AboutToShow(0)
        click(menu, 3)
        check(str(layout_of(menu)[1][0][1]["label"]) == MOUSE + ": 13 %", "menu line after the drop")

        click(menu, 4)
        expect_exit(tray, "with a watcher", "Quit")
        # Its last messages have reached the mocks once its name is gone.
        wait_until(lambda: not bus.name_has_owner(name), "the item's name to go")
        check(len(notifications(daemon)) == 1, "notifications: %r" % notifications(daemon))
        with open(os.path.join(WORK, "with-watcher.err")) as f:
            check(NO_TRAY not in f.read(), "the no-tray line with a watcher present")
    finally:
        for process in [tray] + others:
            if process.poll() is None:
                process.kill()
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
        wait_until(lambda: "no notification shown" in err_text(), "the missing notification server's warning",
                   WARN_TIMEOUT)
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
        for name in ("with-watcher.err", "without-watcher.err", "again.err", "other-device.err"):
            path = os.path.join(WORK, name)
            if os.path.exists(path):
                print("--- " + name, file=sys.stderr)
                with open(path) as f:
                    sys.stderr.write(f.read())
        sys.exit(1)
    print("tray end to end: all checks passed")


main()
