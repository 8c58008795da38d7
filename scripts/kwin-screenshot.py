#!/usr/bin/python3
"""One screenshot of kwin's whole screen through its ScreenShot2 D-Bus interface, for
scripts/ci-wayland.sh.

usage: kwin-screenshot.py DIR STOP_FILE

Takes screenshots one after the other into DIR, each named by the nanosecond it was asked for,
until STOP_FILE appears (30 s at most): one process, so that no start-up comes between them.

kwin answers only a program that a desktop file names with X-KDE-DBUS-Restricted-Interfaces (the
script sets one up for this Python). The pixels come through a pipe as 32-bit words, blue first
in memory; they are written as a binary PPM, the alpha dropped.
"""
import os
import sys
import time

from gi.repository import Gio, GLib

directory, stop_file = sys.argv[1:3]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def shoot(out):
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    result, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
        "CaptureWorkspace",
        GLib.Variant("(a{sv}h)", ({"native-resolution": GLib.Variant("b", True)}, index)),
        GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 5000, fds, None)
    info = result.unpack()[0]
    fds = None
    with os.fdopen(read_end, "rb") as f:
        data = f.read()
    w, h, stride = info["width"], info["height"], info["stride"]
    rows = []
    for y in range(h):
        row = data[y * stride:y * stride + 4 * w]
        rgb = bytearray(3 * w)
        rgb[0::3] = row[2::4]
        rgb[1::3] = row[1::4]
        rgb[2::3] = row[0::4]
        rows.append(bytes(rgb))
    with open(out + ".part", "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows))
    os.rename(out + ".part", out)


# kwin takes in the desktop file when it next reads its service cache, a moment after the cache
# was rebuilt: until then it refuses.
deadline = time.monotonic() + 10
while True:
    try:
        shoot(os.path.join(directory, "%d.ppm" % time.time_ns()))
        break
    except GLib.Error as error:
        if "NoAuthorized" not in error.message or time.monotonic() > deadline:
            raise
        time.sleep(0.1)
deadline = time.monotonic() + 30
while not os.path.exists(stop_file) and time.monotonic() < deadline:
    shoot(os.path.join(directory, "%d.ppm" % time.time_ns()))
