#!/usr/bin/env python3
"""Regenerates the SVG sources, renders every layer at 1x, 2x and 3x into
art/images/ with rsvg-convert, optimises the PNGs with optipng, and writes a
contact sheet and scene composites into art/review/ for looking at.

    python3 art/render.py            # everything
    python3 art/render.py --fast     # skip optipng (for quick looks)
    python3 art/render.py --only head35 --only panel
"""

import base64
import concurrent.futures
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

import generate  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg")
OUT_DIR = os.path.join(HERE, "images")
REVIEW_DIR = os.path.join(HERE, "review")
DENSITIES = (1, 2, 3)
OPAQUE = set(generate.ROOM_NAMES.values())
JOBS = 4


def svg_size(path):
    with open(path) as f:
        head = f.read(600)
    w = float(re.search(r'width="([0-9.]+)"', head).group(1))
    h = float(re.search(r'height="([0-9.]+)"', head).group(1))
    return int(round(w)), int(round(h))


def png_size(path):
    with open(path, "rb") as f:
        data = f.read(24)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", data[16:24])


def render_one(name, n, optimise):
    src = os.path.join(SVG_DIR, name + ".svg")
    w, h = svg_size(src)
    dst = os.path.join(OUT_DIR, "%s@%dx.png" % (name, n))
    subprocess.run(["rsvg-convert", "-w", str(w * n), "-h", str(h * n), "-o", dst, src], check=True)
    if optimise:
        if name in OPAQUE:
            # The rooms are opaque, flat-coloured pictures: a 256-colour palette
            # (no dithering) keeps them visually identical at a third of the size.
            subprocess.run(["convert", dst, "-treedepth", "8", "-dither", "None", "-colors", "256", "PNG8:" + dst], check=True)
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", dst], check=True)
    got = png_size(dst)
    if got != (w * n, h * n):
        raise SystemExit("%s is %dx%d, expected %dx%d" % (dst, got[0], got[1], w * n, h * n))
    return dst


def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def image_tag(name, rect_key, transform="", opacity=1.0, density=2):
    x, y, w, h = generate.L[rect_key]
    png = os.path.join(OUT_DIR, "%s@%dx.png" % (name, density))
    t = ' transform="%s"' % transform if transform else ""
    op = ' opacity="%s"' % opacity if opacity < 1 else ""
    return '<image x="%s" y="%s" width="%s" height="%s" xlink:href="%s"%s%s/>' % (x, y, w, h, data_uri(png), t, op)


def scene_svg(value, active=False):
    """The whole scene at one castle state, every overlay at rest (or, with
    active, every transient overlay switched on to check its registration)."""
    lean = generate.L["micLean%d" % value][0]
    sink = generate.L["micSink%d" % value][0]
    fl = generate.pt("micFootL")
    fr = generate.pt("micFootR")
    parts = [image_tag(generate.ROOM_NAMES[value], "room")]
    if active:
        parts.append(image_tag("ripples", "ripples", opacity=0.6))
    parts.append(image_tag("micL", "micL", "translate(0 %s) rotate(%s %s %s)" % (sink, -lean, fl[0], fl[1])))
    parts.append(image_tag("micR", "micR", "translate(0 %s) rotate(%s %s %s)" % (sink, lean, fr[0], fr[1])))
    if active:
        parts.append(image_tag("micShakeL", "micShakeL", "translate(0 %s) rotate(%s %s %s)" % (sink, -lean, fl[0], fl[1])))
        parts.append(image_tag("micShakeR", "micShakeR", "translate(0 %s) rotate(%s %s %s)" % (sink, lean, fr[0], fr[1])))
    parts.append(image_tag("kickLeg", "kickLeg"))
    parts.append(image_tag("body", "body"))
    parts.append(image_tag("head%d" % value, "head"))
    if active:
        parts.append(image_tag("sweat", "sweat"))
    parts.append(image_tag("armsHit" if active else "armsSilence", "arms"))
    parts.append(image_tag("kit", "kit"))
    parts.append(image_tag("tomL", "tomL"))
    parts.append(image_tag("tomR", "tomR"))
    parts.append(image_tag("cymbalR" if active else "cymbal", "cymbalArea"))
    if active:
        parts.append(image_tag("kickBoom", "kickBoom"))
        parts.append(image_tag("flash", "flash"))
    if value in generate.LIP_STATES:
        parts.append(image_tag("lip%d" % value, "lip%d" % value))
    if active:
        parts.append(image_tag("hose", "hose"))
        parts.append(image_tag("puff", "puff"))
        parts.append(image_tag("lampLit", "lampLit"))
    parts.append(image_tag("dial", "dial"))
    parts.append(image_tag("dialNeedle", "dialNeedle"))
    parts.append(image_tag("logo", "logo"))
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="560" height="420" '
            'viewBox="0 0 560 420">%s</svg>' % "".join(parts))


def write_review(names):
    os.makedirs(REVIEW_DIR, exist_ok=True)
    outputs = []
    for v in generate.STATES:
        for active in (False, True):
            stem = "scene%d%s" % (v, "-active" if active else "")
            svg = os.path.join(REVIEW_DIR, stem + ".svg")
            with open(svg, "w") as f:
                f.write(scene_svg(v, active))
            for n in (1, 2):
                png = os.path.join(REVIEW_DIR, "%s@%dx.png" % (stem, n))
                subprocess.run(["rsvg-convert", "-w", str(560 * n), "-h", str(420 * n), "-o", png, svg], check=True)
                outputs.append(png)
            os.remove(svg)
    # Every layer at 2x on a neutral checkerboard, labelled.
    sheet = os.path.join(REVIEW_DIR, "contact-sheet.png")
    small = [os.path.join(OUT_DIR, "%s@2x.png" % n) for n in names if not n.startswith("room") and n != "panel"]
    rooms = [os.path.join(OUT_DIR, "%s@1x.png" % n) for n in names if n.startswith("room") or n == "panel"]
    common = ["-background", "#8a8580", "-fill", "#1b1b1b", "-pointsize", "13"]
    subprocess.run(["montage"] + common + ["-label", "%t", "-geometry", "+6+6", "-tile", "8x", "-texture", "pattern:checkerboard"]
                   + small + [os.path.join(REVIEW_DIR, "sheet-overlays.png")], check=True)
    subprocess.run(["montage"] + common + ["-label", "%t", "-geometry", "+6+6", "-tile", "3x"] + rooms
                   + [os.path.join(REVIEW_DIR, "sheet-rooms.png")], check=True)
    subprocess.run(["convert", os.path.join(REVIEW_DIR, "sheet-rooms.png"), os.path.join(REVIEW_DIR, "sheet-overlays.png"),
                    "-background", "#8a8580", "-gravity", "center", "-append", sheet], check=True)
    # The six heads side by side at 3x: the same head under more strain.
    subprocess.run(["montage"] + common + ["-label", "%t", "-geometry", "+4+4", "-tile", "8x"]
                   + [os.path.join(OUT_DIR, "%s@3x.png" % n) for n in
                      ("head0", "head20", "head35", "head50", "head75", "head100", "blink", "wince")]
                   + [os.path.join(REVIEW_DIR, "heads@3x.png")], check=True)
    outputs += [sheet, os.path.join(REVIEW_DIR, "heads@3x.png")]
    return outputs


def main():
    args = sys.argv[1:]
    optimise = "--fast" not in args
    only = [args[i + 1] for i, a in enumerate(args) if a == "--only"]
    generate.main()
    names = sorted(f[:-4] for f in os.listdir(SVG_DIR) if f.endswith(".svg"))
    todo = [(n, d) for n in names for d in DENSITIES if not only or n in only]
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for _ in pool.map(lambda job: render_one(job[0], job[1], optimise), todo):
            pass
    total = sum(os.path.getsize(os.path.join(OUT_DIR, f)) for f in os.listdir(OUT_DIR) if f.endswith(".png"))
    print("rendered %d images; art/images/*.png total %.2f MB" % (len(todo), total / 1e6))
    if "--no-review" not in args:
        for path in write_review(names):
            print("review:", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
