#!/usr/bin/python3
"""Judges the screen samples that scripts/ci-wayland.sh took during a play on a compositor.

usage: wayland-samples.py NAME BASELINE SAMPLES_DIR TIMES_FILE L,T,W,H MIN_SIDE [--black-known]

BASELINE is the screen before the play (the Wayland and X windows behind the form), SAMPLES_DIR
holds one PPM per sample named by the nanosecond it was started at, TIMES_FILE holds the play's
--verbose lines (the spans of each effect's frames), L,T,W,H is the form's rectangle and MIN_SIDE
the shorter side of the smallest frame. A sample taken during an effect shows the picture when
most of a patch at the form's centre, inside every frame at any angle, differs from the
baseline; it shows black over the desktop when a pixel of the form's rectangle and the strip
under it, outside the disc that holds every frame, is black where the baseline was not. Prints
one line of figures; exits 1 unless the picture shows in at least 90% of the samples during the
effects and no sample shows black over the desktop; with --black-known black is counted and told
but not failed (weston 10 goes on showing a window for most of a second after it was unmapped,
the hidden form's frame and its black lines with it: docs/x11.md).
"""
import math
import os
import re
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(path + ": not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        raise ValueError(path + ": short")
    return width, pixels


def spans(times_file):
    found = []
    pattern = re.compile(r"the (opening|closing)'s frames from ([0-9.]+) to ([0-9.]+)")
    with open(times_file) as f:
        for line in f:
            m = pattern.search(line)
            if m:
                found.append((m.group(1), float(m.group(2)), float(m.group(3))))
    return found


def main():
    name, baseline_path, samples_dir, times_file, rect, min_side = sys.argv[1:7]
    left, top, width, height = map(int, rect.split(","))
    min_side = int(min_side)
    black_known = "--black-known" in sys.argv[7:]
    screen_width, baseline = read_ppm(baseline_path)
    cx, cy = left + width // 2 - 1, top + height // 2 - 1
    half = max(1, int(min_side / math.sqrt(2) / 2) - 2)
    patch = [(x, y) for y in range(cy - half, cy + half) for x in range(cx - half, cx + half)]
    # Every frame lies inside the disc whose diameter is the form's shorter side.
    radius = min(width, height) / 2 + 3
    ring = [(x, y) for y in range(top - 4, top + height + 4, 2) for x in range(left - 4, left + width + 4, 2)
            if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2]

    def at(pixels, x, y):
        i = 3 * (y * screen_width + x)
        return pixels[i:i + 3]

    def black(p):
        return p[0] < 16 and p[1] < 16 and p[2] < 16

    effect_spans = spans(times_file)
    if len(effect_spans) < 2:
        print(f"{name}: the play told no effect spans", file=sys.stderr)
        return 1
    during = shown = blackened = 0
    for entry in sorted(os.listdir(samples_dir)):
        path = os.path.join(samples_dir, entry)
        # Named by the nanosecond it was taken at, or else numbered and timed by its file.
        stem = int(entry.split(".")[0])
        taken = (stem if stem > 10**18 else os.stat(path).st_mtime_ns) / 1e9
        if not any(first <= taken <= last for _, first, last in effect_spans):
            continue
        _, pixels = read_ppm(path)
        during += 1
        changed = sum(1 for x, y in patch if at(pixels, x, y) != at(baseline, x, y))
        if changed >= 0.75 * len(patch):
            shown += 1
        if any(black(at(pixels, x, y)) and not black(at(baseline, x, y)) for x, y in ring):
            blackened += 1
    share = 100.0 * shown / during if during else 0.0
    print(f"{name}: {during} samples during the effects, picture in {shown} ({share:.1f}%), "
          f"black over the desktop in {blackened}")
    return 0 if during >= 10 and share >= 90.0 and (blackened == 0 or black_known) else 1


if __name__ == "__main__":
    sys.exit(main())
