#!/usr/bin/env python3
"""The application's icon: the blower's dial, its needle at the knob's default, on the blower's
panel. Writes icons/wump.svg (the scalable icon) and renders it with rsvg-convert to
icons/wump-<size>.png at the sizes desktops look for, then optimises them with optipng.

    python3 art/icon.py
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import generate  # noqa: E402
from ink import Svg, rrect  # noqa: E402

ICON_DIR = os.path.join(HERE, "icons")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
# Half the icon's side in design units: the dial's rim (20.1) with its ink, and a margin of panel.
HALF = 24.0


def icon():
    cx, cy = generate.pt("dialCentre")
    s = Svg("wump", [cx - HALF, cy - HALF, 2 * HALF, 2 * HALF])
    inset = 1.5
    side = 2 * HALF - 2 * inset
    s.blob(rrect(cx - HALF + inset, cy - HALF + inset, side, side, 9), generate.BLOWER, shade=(2.5, 2.5),
           light=(1.6, 1.6))
    generate.draw_dial_face(s)
    generate.draw_needle(s)
    return s


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    svg = os.path.join(ICON_DIR, "wump.svg")
    with open(svg, "w") as f:
        f.write(icon().svg())
    for size in SIZES:
        png = os.path.join(ICON_DIR, "wump-%d.png" % size)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", png], check=True)
    print("wrote art/icons/wump.svg and %d PNGs (%s px)" % (len(SIZES), ", ".join(map(str, SIZES))))


if __name__ == "__main__":
    main()
