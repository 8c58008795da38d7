#!/usr/bin/env python3
"""Two showings of one form from Python, through Twirlix's C interface and ctypes.

The first showing stores the form's picture as it closes (unless an earlier run stored one);
the second plays the opening from it and the closing. Fails unless the second showing drew
both effects.

    showings.py          on a headless screen (Linux) or the desktop (Windows)
    showings.py x11      on the X server $DISPLAY names
"""
import ctypes
import sys

import twirlix_c as tx

LEFT, TOP, WIDTH, HEIGHT = 120, 90, 160, 120


def picture():
    """Blue with a red bar and a green corner, rows of WIDTH * 3 bytes, blue-green-red."""
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            corner = x < 24 and y < 16
            row += bytes((0, 210, 0) if corner else (190, 40, 230 if 60 < x < 80 else 0))
        rows.append(bytes(row))
    return b"".join(rows)


def main():
    print("Twirlix", tx.lib.twirlix_version().decode())
    if sys.argv[1:] == ["x11"]:
        tx.check(tx.lib.twirlix_use_x11_display(None))
    form, tw = tx._handle(), tx._handle()
    tx.check(tx.lib.twirlix_form_create(LEFT, TOP, WIDTH, HEIGHT, ctypes.byref(form)))
    try:
        tx.check(tx.lib.twirlix_form_set_picture(form, picture(), WIDTH, HEIGHT, WIDTH * 3))
        tx.check(tx.lib.twirlix_component_create(form, ctypes.byref(tw)))
        try:
            tx.check(tx.lib.twirlix_set_property(tw, b"DobwdCreate", b"0"))
        except tx.TwirlixError as refusal:
            assert refusal.status == tx.REFUSED
            print("refused as it should be:", refusal.message, "/", refusal.english)
        for name in ("WdminCreate", "DobwdCreate", "WdminClose", "DobwdClose"):
            tx.check(tx.lib.twirlix_set_property(tw, name.encode(), b"8"))
        tx.check(tx.lib.twirlix_set_property(tw, b"DobygClose", b"0.15"))
        print("DobygClose =", tx.get_property(tw, "DobygClose"))

        drawn = {tx.OPENING: 0, tx.CLOSING: 0}

        def count(frame, _):
            if frame.contents.drawn:
                drawn[frame.contents.effect] += 1

        listener = tx.FrameListener(count)  # kept alive while the component may call it
        tx.check(tx.lib.twirlix_set_frame_listener(tw, listener, None))
        for showing in (1, 2):
            drawn[tx.OPENING] = drawn[tx.CLOSING] = 0
            tx.check(tx.lib.twirlix_rotate_create(tw))
            tx.check(tx.lib.twirlix_form_show(form))
            tx.check(tx.lib.twirlix_rotate_closes(tw))
            print(f"showing {showing}: {drawn[tx.OPENING]} opening frames, "
                  f"{drawn[tx.CLOSING]} closing frames drawn")
        if not drawn[tx.OPENING] or not drawn[tx.CLOSING]:
            sys.exit("showings.py: the second showing drew no "
                     + ("opening" if not drawn[tx.OPENING] else "closing"))
    finally:
        tx.check(tx.lib.twirlix_form_free(form))


if __name__ == "__main__":
    main()
