#!/usr/bin/env python3
"""A Tk window that opens and closes with the Twirlix effects, from Python through Twirlix's C
interface (examples/python/twirlix_c.py, ctypes), moved between its showings.

The pattern a Tk program needs:
  - Tk makes a top-level's outer window (its wrapper) only when it first maps it: withdraw the
    window and let Tk run its idle tasks, and the wrapper is made without showing anything;
  - the form adopts winfo_id(): that is Tk's inner window, inside the wrapper, and the library
    adopts the wrapper, the window that shows and hides (with TWIRLIX_DEBUG=1 it says so);
  - at show: twirlix_rotate_create, then deiconify(); at close: twirlix_write_rastr, withdraw(),
    then twirlix_rotate_close once the window is off the screen (twirlix_rotate_closes is
    refused on a toolkit's window);
  - wm geometry moves the withdrawn window at once, so the opening plays where it shows.

Three showings: the first stores the picture; before each of the others the window is moved.
With --check it verifies that their openings play centred on the window's frame as the X server
has it (xwininfo of Tk's `wm frame`, within 2 pixels), and exits non-zero when not.

    window.py [--check]      on the X server $DISPLAY names
"""
import ctypes
import os
import re
import subprocess
import sys
import time
import tkinter

import twirlix_c as tx

RASTER, SIZE = "TwirlixTkWindow.rrr", "TwirlixTkWindow.sss"
PLACES = [(200, 150), (430, 290), (60, 50)]


class Screen:
    """The screen's pixels through the C interface, and the box a frame changed on it."""

    def __init__(self):
        width, height = ctypes.c_int(), ctypes.c_int()
        tx.check(tx.lib.twirlix_screen_size(ctypes.byref(width), ctypes.byref(height)))
        self.width, self.height = width.value, height.value
        self.stride = self.width * 3

    def read(self):
        pixels = ctypes.create_string_buffer(self.stride * self.height)
        tx.check(tx.lib.twirlix_screen_read(pixels, len(pixels), self.stride))
        return pixels.raw

    def changed(self, before, now):
        """(left, top, width, height) of the pixels that differ, or None."""
        top = bottom = None
        left, right = self.width, -1
        for y in range(self.height):
            start = y * self.stride
            a = int.from_bytes(before[start:start + self.stride], "big")
            b = int.from_bytes(now[start:start + self.stride], "big")
            difference = a ^ b
            if difference == 0:
                continue
            first = self.stride - (difference.bit_length() + 7) // 8  # the first byte that differs
            last = self.stride - ((difference & -difference).bit_length() + 7) // 8
            left, right = min(left, first // 3), max(right, last // 3)
            top = y if top is None else top
            bottom = y
        if top is None:
            return None
        return (left, top, right - left + 1, bottom - top + 1)


def visible_frame(root):
    """The window's frame on the screen: Tk's wm frame (the manager's frame, or the wrapper)."""
    frame = root.wm_frame()
    info = subprocess.run(["xwininfo", "-id", frame], capture_output=True, text=True,
                          check=True).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    border = value("Border width")
    return (value("Absolute upper-left X") - border, value("Absolute upper-left Y") - border,
            value("Width") + 2 * border, value("Height") + 2 * border)


def run_tk(root, seconds, done=lambda: False):
    end = time.monotonic() + seconds
    while time.monotonic() < end and not done():
        root.update()
        time.sleep(0.002)


def main():
    check = sys.argv[1:] == ["--check"]
    tx.check(tx.lib.twirlix_use_x11_display(None))
    root = tkinter.Tk()
    root.title("Twirlix Tk window")
    root.geometry("300x180+%d+%d" % PLACES[0])
    root.resizable(False, False)
    tkinter.Label(root, text="A Tk window that turns as it opens and closes.",
                  background="#f0e0c0").pack(fill="both", expand=True)
    root.withdraw()
    root.update_idletasks()  # its wrapper, made without showing it
    wrapper = root.wm_frame()

    form, tw = tx._handle(), tx._handle()
    tx.check(tx.lib.twirlix_form_adopt(root.winfo_id(), ctypes.byref(form)))
    tx.check(tx.lib.twirlix_component_create(form, ctypes.byref(tw)))
    for name, value in (("FileNamerastr", RASTER), ("FileNamesize", SIZE), ("WdminCreate", "24"),
                        ("DobwdCreate", "24"), ("DobygCreate", "0.3"), ("WdminClose", "24"),
                        ("DobwdClose", "24"), ("DobygClose", "0.3")):
        tx.check(tx.lib.twirlix_set_property(tw, name.encode(), value.encode()))
    for name in (RASTER, SIZE):  # this run stores the window as it looks now
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), name)
        if os.path.exists(path):
            os.remove(path)

    screen = Screen()
    before = [None]
    areas = []

    def on_frame(frame, _):
        if check and frame.contents.effect == tx.OPENING and frame.contents.drawn:
            areas.append(screen.changed(before[0], screen.read()))

    listener = tx.FrameListener(on_frame)  # kept alive while the component may call it
    tx.check(tx.lib.twirlix_set_frame_listener(tw, listener, None))

    def visible():
        return root.winfo_viewable() and root.winfo_ismapped()

    faults = 0
    for showing, place in enumerate(PLACES, start=1):
        # Tk leaves a withdrawn window where it is when told the place it already records:
        # it is told another first.
        root.geometry("+%d+%d" % (place[0] + 1, place[1]))
        run_tk(root, 0.05)
        root.geometry("+%d+%d" % place)
        run_tk(root, 0.1)
        areas.clear()
        before[0] = screen.read() if check else None
        tx.check(tx.lib.twirlix_rotate_create(tw))
        held = ctypes.c_int()
        tx.check(tx.lib.twirlix_image_held(tw, ctypes.byref(held)))
        root.deiconify()
        run_tk(root, 3, visible)
        run_tk(root, 0.3)
        frame = visible_frame(root)
        print("showing %d: %s" % (showing, "opened with the effect" if held.value
                                  else "no picture yet"))
        print("  the window shows: %dx%d at %d,%d" % (frame[2], frame[3], frame[0], frame[1]))
        if check and showing > 1:
            if not held.value or not areas:
                print("tk-window: showing %d did not open" % showing, file=sys.stderr)
                faults += 1
            centre_x2, centre_y2 = 2 * frame[0] + frame[2], 2 * frame[1] + frame[3]
            for index, area in enumerate(areas):
                if area is None:
                    continue
                dx = 2 * area[0] + area[2] - centre_x2
                dy = 2 * area[1] + area[3] - centre_y2
                if abs(dx) > 4 or abs(dy) > 4:
                    print("tk-window: showing %d, opening frame %d is centred %d,%d off the "
                          "window's frame" % (showing, index, dx // 2, dy // 2), file=sys.stderr)
                    faults += 1
        tx.check(tx.lib.twirlix_write_rastr(tw))
        root.withdraw()
        # Off the screen, and given back by its manager: a move made before that would be
        # undone as the manager puts the window back where its frame was.
        run_tk(root, 1, lambda: not root.winfo_ismapped() and root.wm_frame() == wrapper)
        run_tk(root, 0.06)
        tx.check(tx.lib.twirlix_rotate_close(tw))
    tx.check(tx.lib.twirlix_set_frame_listener(tw, ctypes.cast(None, tx.FrameListener), None))
    tx.check(tx.lib.twirlix_form_free(form))
    root.destroy()
    if check:
        print("checked: all good" if faults == 0 else "checked: %d faults" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
