#!/usr/bin/python3
"""Records mutter's monitor through its ScreenCast D-Bus interface, for scripts/ci-wayland.sh.

usage: mutter-screencast.py DIR STOP_FILE

Asks mutter on the session bus for a screen cast of its monitor and writes every frame PipeWire
delivers to DIR as a PPM (named by its number; its time is the file's), until STOP_FILE appears,
or for 30 s at most. The session ends with this process: mutter closes a cast whose client has
gone, which is why this is a process of its own and not a few `gdbus call`s.
"""
import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

directory, stop_file = sys.argv[1:3]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, arguments, reply):
    return bus.call_sync("org.gnome.Mutter.ScreenCast", path, interface, method, arguments,
                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000, None).unpack()


session, = call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", "CreateSession",
                GLib.Variant("(a{sv})", ({},)), "(o)")
stream, = call(session, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
               GLib.Variant("(sa{sv})", ("", {"cursor-mode": GLib.Variant("u", 0)})), "(o)")
nodes = []
bus.signal_subscribe(None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream,
                     None, Gio.DBusSignalFlags.NONE,
                     lambda *args: nodes.append(args[5].unpack()[0]))
call(session, "org.gnome.Mutter.ScreenCast.Session", "Start", None, "()")
context = GLib.MainContext.default()
deadline = time.monotonic() + 10
while not nodes and time.monotonic() < deadline:
    context.iteration(False)
    time.sleep(0.01)
if not nodes:
    sys.exit("mutter announced no PipeWire stream")
recorder = subprocess.Popen(
    ["gst-launch-1.0", "-q", "pipewiresrc", f"path={nodes[0]}", "always-copy=true", "!",
     "videoconvert", "!", "video/x-raw,format=RGB", "!", "pnmenc", "!", "multifilesink",
     f"location={os.path.join(directory, '%06d.ppm')}"])
open(os.path.join(directory, "..", "recording"), "w").close()
deadline = time.monotonic() + 30
while not os.path.exists(stop_file) and time.monotonic() < deadline and recorder.poll() is None:
    context.iteration(False)
    time.sleep(0.01)
recorder.terminate()
recorder.wait()
call(session, "org.gnome.Mutter.ScreenCast.Session", "Stop", None, "()")
