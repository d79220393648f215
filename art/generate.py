#!/usr/bin/env python3
"""Writes the SVG sources of every scene layer into art/svg/ and the layout
document into art/layout/art.json.

The castle and the drummer's head are parametric: one function draws every
stage from a single deflation (or strain) value, so neighbouring stages share
their shapes and the dissolve between them reads as the castle losing air.
Python 3 standard library only. Run art/render.py to turn the SVGs into PNGs.
"""

import json
import math
import os

from ink import (INK, SILHOUETTE, DETAIL, LIGHT, Svg, arc, bezier, catmull, ellipse, fmt, lerp, length, mix_colour,
                 normals, offset, path_d, point_at, rotate, rrect, smoothstep, sub_polyline, translate, tube_outline)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# ------------------------------------------------------------------ layout

LAYOUT = [
    ("content", [0, 0, 560, 420]),
    ("room", [0, 0, 560, 420]),
    ("lip50", [140, 235, 286, 47]),
    ("lip75", [137, 237, 286, 45]),
    ("lip100", [140, 125, 283, 157]),
    ("floorY", [0.0, 267.624, 0, 0]),
    ("ripples", [98, 233, 369, 68]),
    ("kitCentre", [281.547, 251.381, 0, 0]),
    ("micL", [140, 86, 84, 167]),
    ("micShakeL", [171, 84, 66, 41]),
    ("micFootL", [167.459, 250.608, 0, 0]),
    ("micR", [338, 86, 85, 167]),
    ("micShakeR", [325, 84, 66, 41]),
    ("micFootR", [394.088, 250.608, 0, 0]),
    ("micLean0", [0.0, 0, 0, 0]),
    ("micSink0", [0.0, 0, 0, 0]),
    ("micLean20", [0.0, 0, 0, 0]),
    ("micSink20", [0.0, 0, 0, 0]),
    ("micLean35", [0.0, 0, 0, 0]),
    ("micSink35", [0.0, 0, 0, 0]),
    ("micLean50", [2.5, 0, 0, 0]),
    ("micSink50", [1.547, 0, 0, 0]),
    ("micLean75", [5.0, 0, 0, 0]),
    ("micSink75", [3.094, 0, 0, 0]),
    ("micLean100", [9.0, 0, 0, 0]),
    ("micSink100", [10.055, 0, 0, 0]),
    ("clown", [209, 91, 159, 186]),
    ("kickLeg", [221, 168, 68, 106]),
    ("hip", [242.415, 189.761, 0, 0]),
    ("legLift", [7.0, 4.47, 0, 0]),
    ("body", [247, 101, 110, 166]),
    ("head", [245, 101, 95, 80]),
    ("headCentre", [289.83, 142.825, 0, 0]),
    ("blink", [276, 133, 27, 20]),
    ("blinkOK0", [0, 0, 0, 0]),
    ("blinkOK20", [0, 0, 0, 0]),
    ("blinkOK35", [1, 0, 0, 0]),
    ("blinkOK50", [0, 0, 0, 0]),
    ("blinkOK75", [0, 0, 0, 0]),
    ("blinkOK100", [0, 0, 0, 0]),
    ("wince", [246, 110, 90, 59]),
    ("sweat", [213, 97, 149, 81]),
    ("arms", [219, 105, 138, 110]),
    ("kitArea", [246, 185, 80, 94]),
    ("cymbalArea", [259, 183, 49, 24]),
    ("tomL", [248, 203, 34, 29]),
    ("tomR", [286, 204, 37, 29]),
    ("kit", [250, 202, 66, 73]),
    ("kickBoom", [258, 227, 50, 47]),
    ("flash", [293, 200, 25, 13]),
    ("hose", [42, 264, 102, 100]),
    ("puff", [0, 264, 95, 148]),
    ("lampLit", [0, 276, 78, 81]),
    ("lampCentre", [37.127, 317.901, 0, 0]),
    ("dialCentre", [35.773, 351.74, 0, 0]),
    ("dialHit", [7.077, 323.044, 57.392, 57.392]),
    ("dialAngle", [-21.98, 0, 0, 0]),
    ("dial", [13, 329, 46, 46]),
    ("dialNeedle", [13, 329, 46, 46]),
    ("logo", [510, 370, 44, 44]),
]
L = dict(LAYOUT)


def pt(name):
    return (L[name][0], L[name][1])


STATES = [0, 20, 35, 50, 75, 100]
ROOM_NAMES = {0: "room0", 20: "room20", 35: "panel", 50: "room50", 75: "room75", 100: "room100"}
LIP_STATES = (50, 75, 100)

# ------------------------------------------------------------------ palette

WALL = "#5a4a5e"
WALL_DARK = "#4b3d50"
WALL_PATTERN = "#6a5870"
SKIRTING = "#3e3142"
FLOOR = "#b8793f"
PLANK = "#8a5630"
RED = "#e2483d"
YELLOW = "#f2c23f"
BLUE = "#3f8fd1"
SEAM = "#f7efe2"
FACE = "#fbf3e8"
FACE_RED = "#f4a089"
NOSE = "#e0332b"
CURLS = "#f08a24"
COSTUME = "#7b4fa3"
DOTS = "#b5d94a"
GLOVE = "#fbfaf4"
KICK = "#9e2430"
DRUMHEAD = "#efe6d6"
CHROME = "#c7cbd1"
BRASS = "#d9a93b"
MIC_BODY = "#2f2c33"
GRILLE = "#c9ccd1"
STAND = "#4a4a52"
BLOWER = "#6d7b6b"
DIAL_FACE = "#efe3c8"
LAMP_OFF = "#c9302c"
LAMP_ON = "#ff5a3d"
HOSE = "#3a6fb0"
STICK = "#e8c48a"
SHOE = "#e0332b"

CX = 282.5  # the castle's axis of symmetry

# ------------------------------------------------------------------ the castle model


def deflation(value):
    return value / 100.0


def sag_of(d):
    return smoothstep(0.3, 1.0, d)


def soft_of(d):
    return min(d / 0.35, 1.0)


def lived_of(d):
    """The first few creases of a castle that has been bounced on a while."""
    return smoothstep(0.15, 0.35, d)


def gloss_of(d):
    """Taut vinyl shines; it goes matt as the air goes."""
    return 1.0 - 0.45 * soft_of(d) - 0.45 * smoothstep(0.35, 0.8, d)


def tower_line(base, height, side, d, n=28):
    """Centre line of a tower. Upright and taut when full; from 50 it leans
    outwards, from 75 its top half folds over, at 100 it has slumped."""
    lean = 1.5 * soft_of(d) + 11.0 * smoothstep(0.3, 0.6, d)
    fold = 95.0 * smoothstep(0.5, 1.0, d)
    Lr = height * (1.0 - 0.5 * smoothstep(0.4, 1.0, d))
    pts = [base]
    x, y = base
    ds = Lr / n
    for i in range(n):
        u = (i + 0.5) / n
        phi = math.radians(lean * u + fold * smoothstep(0.3, 0.7, u))
        x += side * math.sin(phi) * ds
        y -= math.cos(phi) * ds
        pts.append((x, y))
    return pts


def draw_tower(s, base, height, width, side, d, seed, flag=True):
    line = tower_line(base, height, side, d)
    sag = sag_of(d)
    w = width * (1.0 + 0.22 * sag)
    Lc = length(line)
    # Yellow column, red bands, a blue domed cap.
    cap = w * 0.9
    bands = []
    for k in range(3):
        s0 = Lc * (0.18 + 0.24 * k)
        bands.append((s0, s0 + w * 0.22, RED))
    bands.append((Lc - cap, Lc + w, BLUE))
    outline = s.tube(line, w, YELLOW, bands=bands, gloss=gloss_of(d))
    # Seams and, as the air goes, creases across the column.
    ns = normals(line)
    for k in range(1, 4):
        s0 = Lc * (0.06 + 0.24 * k) - w * 0.3
        if s0 <= 0 or s0 >= Lc - cap:
            continue
        p, dr = point_at(line, s0)
        nx, ny = -dr[1], dr[0]
        bow = 1.5 + 2.5 * sag
        seam = [(p[0] + nx * w * 0.45 * t + dr[0] * bow * (1 - t * t), p[1] + ny * w * 0.45 * t + dr[1] * bow * (1 - t * t))
                for t in (-1, -0.5, 0, 0.5, 1)]
        s.stroke(catmull(seam), SEAM, 1.0, opacity=0.45 + 0.45 * soft_of(d))
    ncrease = int(round(sag * 6 + lived_of(d)))
    for k in range(ncrease):
        s0 = Lc * (0.15 + 0.7 * ((k * 0.618 + seed) % 1.0))
        p, dr = point_at(line, s0)
        nx, ny = -dr[1], dr[0]
        a = ((k * 37 + int(seed * 10)) % 7) / 7.0 - 0.5
        crease = [(p[0] + nx * w * (0.05 + 0.3 * a), p[1] + ny * w * (0.05 + 0.3 * a)),
                  (p[0] + nx * w * 0.35 + dr[0] * 3, p[1] + ny * w * 0.35 + dr[1] * 3)]
        s.stroke(crease, INK, 1.0, opacity=0.55)
    # Cap seam and a pennant on top while the tower still stands.
    p, dr = point_at(line, Lc - cap)
    nx, ny = -dr[1], dr[0]
    seam = [(p[0] + nx * w * 0.48, p[1] + ny * w * 0.48), (p[0] + dr[0] * 1.5, p[1] + dr[1] * 1.5),
            (p[0] - nx * w * 0.48, p[1] - ny * w * 0.48)]
    s.stroke(catmull(seam), INK, DETAIL)
    s.outline(outline, SILHOUETTE)
    if flag and d < 0.6:
        top, dr = point_at(line, Lc)
        tip = (top[0] + dr[0] * (w * 0.5), top[1] + dr[1] * (w * 0.5))
        droop = smoothstep(0.0, 0.6, d)
        pole_top = (tip[0] + dr[0] * 14, tip[1] + dr[1] * 14)
        s.stroke([tip, pole_top], INK, 1.6)
        fx = -side
        flag_pts = catmull([pole_top, (pole_top[0] + fx * 7, pole_top[1] + 1.5 + 5 * droop),
                            (pole_top[0] + fx * 13, pole_top[1] + 3 + 9 * droop),
                            (pole_top[0] + fx * 6, pole_top[1] + 5 + 5 * droop),
                            (pole_top[0], pole_top[1] + 6)], closed=True, per=4)
        s.blob(flag_pts, RED, shade=(1.2, 1.2), light=None, ink=1.4)
    return line


def back_wall_top(x, d):
    sag = sag_of(d)
    soft = soft_of(d)
    u = (x - 148.0) / (417.0 - 148.0)
    base = 120.0 + 2.5 * soft + 82.0 * sag
    dip = (1.5 * soft + 16.0 * sag) * math.sin(math.pi * min(max(u, 0), 1))
    # Between columns the fabric hangs a little.
    cols = [148, 201.5, 255.5, 309.5, 363.5, 417]
    for a, b in zip(cols, cols[1:]):
        if a <= x <= b:
            v = (x - a) / (b - a)
            dip += (0.6 * soft + 7.0 * sag) * math.sin(math.pi * v)
    wave = 2.5 * sag * math.sin(x * 0.11 + 1.3)
    return base + dip + wave


BACK_COLS = [201.5, 255.5, 309.5, 363.5]
FLOOR_BACK_Y = 232.0
FRONT_TOP_Y = 287.0  # centre of the front wall's top tube


def front_tube_line(d):
    sag = sag_of(d)
    pts = []
    for i in range(41):
        x = lerp(96.0, 469.0, i / 40.0)
        u = (x - 96.0) / (469.0 - 96.0)
        # The tube's top edge must stay above the lips' bottom line (282) at
        # every stage, or a strip of floor would show between lip and wall.
        y = FRONT_TOP_Y + (0.6 * soft_of(d) + 1.6 * sag) * math.sin(math.pi * u) + 0.4 * sag * math.sin(x * 0.09)
        pts.append((x, y))
    return pts


def draw_front_tube(s, d):
    line = front_tube_line(d)
    s.tube(line, 16.0, YELLOW, gloss=gloss_of(d))
    # Seams across the top tube at every column of the wall below.
    for x in (150, 205, 260, 305, 360, 415):
        y = line[int(round((x - 96.0) / (469.0 - 96.0) * 40))][1]
        s.stroke(catmull([(x - 1, y - 7.4), (x + 0.6, y), (x - 1, y + 7.4)]), INK, 1.0, opacity=0.7)


def draw_castle(s, d):
    sag = sag_of(d)
    soft = soft_of(d)
    # Shadow of the whole castle on the rug and floor.
    s.shadow(CX, 327, 205, 13, 0.38, 5)

    # The castle's soft shadow on the wall to the right of it.
    fid = s.blur(5.0)
    for base, height, width, side in (((461, 322), 250, 40, +1), ((417, FLOOR_BACK_Y), 172, 30, +1)):
        line = [(x + 12, y + 7) for x, y in tower_line(base, height, side, d)]
        s.raw('<path d="%s" fill="none" stroke="#1a0f14" stroke-opacity="0.22" stroke-width="%s" stroke-linecap="round" filter="url(#%s)"/>'
              % (path_d(line, False), fmt(width), fid))

    # Back towers first, behind the wall.
    draw_tower(s, (148, FLOOR_BACK_Y), 172, 30, -1, d, 0.31, flag=False)
    draw_tower(s, (417, FLOOR_BACK_Y), 172, 30, +1, d, 0.77, flag=False)

    # The back wall: a red panel hanging from a blue top tube, held up by yellow columns.
    top = [(x, back_wall_top(x, d)) for x in [lerp(148, 417, i / 60.0) for i in range(61)]]
    panel = [(148, FLOOR_BACK_Y + 4)] + top + [(417, FLOOR_BACK_Y + 4)]

    def panel_inner():
        # A big sunny arch on the wall, behind the drummer.
        arch_top = back_wall_top(CX, d) + 14 + 6 * sag
        arch = [(CX - 62, FLOOR_BACK_Y + 4)] + arc(CX, arch_top + 50, 62, 50 + 4 * sag, 180, 360, 30) + [(CX + 62, FLOOR_BACK_Y + 4)]
        s.fill(arch, YELLOW)
        s.stroke(arc(CX, arch_top + 50, 62, 50 + 4 * sag, 180, 360, 30), INK, DETAIL, opacity=0.8)
        inner = [(CX - 48, FLOOR_BACK_Y + 4)] + arc(CX, arch_top + 54, 48, 40 + 4 * sag, 180, 360, 30) + [(CX + 48, FLOOR_BACK_Y + 4)]
        s.fill(inner, BLUE)
        s.stroke(arc(CX, arch_top + 54, 48, 40 + 4 * sag, 180, 360, 30), INK, DETAIL, opacity=0.8)
        # Glossy streaks on each bay of the taut wall.
        bays = [148] + BACK_COLS + [417]
        for a, b in zip(bays, bays[1:]):
            top_y = back_wall_top((a + b) / 2, d)
            streak = catmull([(a + 10, top_y + 14), (a + 14, top_y + 11), (a + 15, top_y + 40), (a + 11, top_y + 44)], closed=True, per=6)
            s.fill(streak, LIGHT, 0.42 * gloss_of(d))
        # Stitched seams across the panel.
        for y0 in (FLOOR_BACK_Y - 30,):
            s.stroke([(150, y0), (415, y0 + 1)], SEAM, 1.0, opacity=0.75, dash="3 2.5")
        # Creases as the air goes.
        for k in range(int(round(sag * 9 + 2 * lived_of(d)))):
            x = 160 + ((k * 0.618 + 0.2) % 1.0) * 245
            y = back_wall_top(x, d) + 6
            s.stroke(catmull([(x, y), (x + 3, y + 10 + 8 * sag), (x + 1, y + 20 + 14 * sag)]), INK, 1.0, opacity=0.45)

    s.blob(panel, RED, shade=(3.5, 3.5), light=(2, 2), inner=panel_inner)
    # Columns.
    for k, x in enumerate(BACK_COLS):
        ytop = back_wall_top(x, d)
        col = [(x + 1.5 * sag * math.sin(k + yy * 0.05), yy) for yy in [lerp(FLOOR_BACK_Y + 2, ytop + 4, i / 10.0) for i in range(11)]]
        s.tube(col, 15.0, YELLOW, gloss=gloss_of(d))
    # Top tube with merlons.
    for k, x in enumerate([174.5, 228.5, CX, 336.5, 390.5]):
        ytop = back_wall_top(x, d)
        flop = (1 if k % 2 else -1) * (10 + 60 * sag) * smoothstep(0.3, 1.0, d) + (k - 2) * 2 * soft
        hgt = 17.0 * (1 - 0.6 * sag)
        a = math.radians(flop)
        stub = [(x, ytop - 2), (x + math.sin(a) * hgt * 0.5, ytop - 2 - math.cos(a) * hgt * 0.5),
                (x + math.sin(a) * hgt, ytop - 2 - math.cos(a) * hgt)]
        s.tube(stub, 14.0, YELLOW if k % 2 == 0 else RED, gloss=gloss_of(d))
    s.tube(top, 12.0, BLUE, gloss=gloss_of(d))

    # Side walls between back and front towers.
    for side in (-1, 1):
        xb = CX + side * (417 - CX)
        xf = CX + side * (461 - CX)
        yt_b = back_wall_top(417 if side > 0 else 148, d) + 28
        yt_f = 196 + 60 * sag
        wall = [(xb, FLOOR_BACK_Y + 2), (xb, yt_b), (xf, yt_f), (xf, 300)]
        s.blob(wall, RED, shade=(2, 2), light=None, smooth=False)
        s.tube([(xb, yt_b), (lerp(xb, xf, 0.5), lerp(yt_b, yt_f, 0.5) + 3 * sag), (xf, yt_f)], 11.0, YELLOW, gloss=0.6)

    # The bouncy floor.
    floor_pts = [(150, FLOOR_BACK_Y), (415, FLOOR_BACK_Y), (468, 300), (97, 300)]

    def floor_inner():
        # Lighter quilted panels.
        for k in range(7):
            xb = lerp(150, 415, k / 6.0)
            xf = lerp(97, 468, k / 6.0)
            s.stroke([(xb, FLOOR_BACK_Y), (xf, 300)], SEAM, 1.0, opacity=0.55)
        for y in (246, 263):
            t = (y - FLOOR_BACK_Y) / (300 - FLOOR_BACK_Y)
            s.stroke([(lerp(150, 97, t), y), (lerp(415, 468, t), y)], SEAM, 1.0, opacity=0.45, dash="3 2.5")
        # Glossy light on the back half.
        s.fill(ellipse(235, 240, 60, 4.5, 30), LIGHT, 0.22 * (1 - 0.7 * sag))
        for k in range(int(round(sag * 8 + 2 * lived_of(d)))):
            x = 120 + ((k * 0.618 + 0.4) % 1.0) * 320
            y = 240 + ((k * 0.382) % 1.0) * 30
            s.stroke(catmull([(x - 8, y), (x, y + 2.5), (x + 9, y + 0.5)]), INK, 1.0, opacity=0.35)

    s.blob(floor_pts, BLUE, shade=None, light=None, ink=None, inner=floor_inner, smooth=False)
    # The shade of the back wall on the floor.
    s.fill([(150, FLOOR_BACK_Y), (415, FLOOR_BACK_Y), (422, FLOOR_BACK_Y + 8), (143, FLOOR_BACK_Y + 8)], "#1d2a55", 0.25, smooth=False)

    # Where the drummer, his kit and the microphones touch the floor.
    s.shadow(283, 272.5, 27, 3.2, 0.42, 1.6)
    s.shadow(296, 266.5, 52, 5, 0.22, 2.5)
    s.shadow(232, 267.5, 14, 2.2, 0.38, 1.2)
    s.shadow(346, 267.5, 14, 2.2, 0.38, 1.2)
    # The microphones sink into the softening floor: their shadows go with them.
    sink = L.get("micSink%d" % int(round(d * 100)), [0.0])[0]
    for fx in (pt("micFootL")[0], pt("micFootR")[0]):
        s.shadow(fx + 1.5, 251.5 + sink, 24, 2.8, 0.35, 1.5)

    # The front wall: a red bolster under a fat yellow top tube.
    line = front_tube_line(d)
    body = [(p[0], p[1]) for p in line] + [(469, 318), (462, 326), (103, 326), (96, 318)]

    def front_inner():
        for x in (150, 205, 260, 305, 360, 415):
            s.stroke(catmull([(x - 1, 292), (x + 1.2 * sag, 308), (x - 0.5, 326)]), SEAM, 1.3, opacity=0.5 + 0.4 * soft)
        for k in range(int(round(sag * 10 + 3 * lived_of(d)))):
            x = 110 + ((k * 0.618 + 0.1) % 1.0) * 345
            s.stroke(catmull([(x, 296), (x + 3, 305), (x + 1, 314)]), INK, 1.0, opacity=0.45)
        # Painted stars on the front of the castle.
        for k, (sx, col) in enumerate(((188.0, YELLOW), (282.5, BLUE), (377.0, YELLOW))):
            sy = 311.0 + 0.8 * sag * math.sin(k * 2.0)
            star = []
            for i in range(10):
                a = math.radians(-90 + i * 36 + 6 * sag * (k - 1))
                rr = 8.0 if i % 2 == 0 else 3.6
                star.append((sx + math.cos(a) * rr * 1.15, sy + math.sin(a) * rr * 0.8))
            s.fill(star, col, smooth=False)
            s.stroke(star + [star[0]], INK, 1.2, smooth=False)
        # Flat light along the bolster's upper half, brighter while it is taut.
        s.fill([(98, 297), (467, 297), (467, 302), (98, 302)], LIGHT, 0.1 + 0.16 * gloss_of(d), smooth=False)
        for x in (112, 167, 222, 272, 317, 372, 427):
            s.fill(catmull([(x + 4, 298), (x + 30, 297.5), (x + 30, 300), (x + 4, 300.5)], closed=True, per=4), LIGHT, 0.5 * gloss_of(d))

    s.blob(body, RED, shade=(3, 3.5), light=None, inner=front_inner)
    draw_front_tube(s, d)

    # Front towers, in front of everything else of the castle.
    draw_tower(s, (104, 322), 250, 40, -1, d, 0.13)
    draw_tower(s, (461, 322), 250, 40, +1, d, 0.57)

    # A brand-new, fully blown castle twinkles.
    for x, y, r in ((96, 104, 5.5), (452, 150, 4.5), (206, 262, 3.8))[:int(round(3 * (1 - soft)))]:
        star = []
        for i in range(8):
            a = math.radians(i * 45)
            rr = r if i % 2 == 0 else r * 0.28
            star.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
        s.fill(star, "#ffffff", 0.95, smooth=False)


# ------------------------------------------------------------------ the lips


def lip_profile(value, u):
    """Height of the slumped front wall above its top tube, across the lip."""
    hump, mid = (44.0, 22.0) if value == 50 else (41.0, 14.0)
    edge = smoothstep(0.0, 0.13, u) * smoothstep(1.0, 0.87, u)
    inner = mid + (hump - mid) * (abs(u - 0.5) * 2) ** 2.2
    return edge * inner


# The heap at 100: the castle has come down over the drummer up to his chin.
HEAP_TOP = [(140, 286), (143, 262), (149, 230), (153, 196), (158, 162), (166, 141), (178, 131), (194, 134), (207, 146), (221, 144),
            (237, 153), (252, 163), (266, 171), (280, 175.5), (290, 176), (300, 175.5), (314, 171), (329, 163), (344, 153), (360, 144),
            (374, 146), (387, 134), (403, 131), (415, 141), (420, 162), (416, 196), (414, 230), (418.5, 262), (421.5, 286)]


def draw_heap(s):
    top = catmull(HEAP_TOP, per=6)
    fabric = top + [(421.5, 300), (140, 300)]

    def inner():
        # The towers lie folded across the heap, red bands, blue caps and all.
        for side in (-1, 1):
            def X(x):
                return x if side < 0 else 563.0 - x
            tube = catmull([(X(136), 214), (X(160), 150), (X(196), 148), (X(216), 178), (X(238), 212), (X(266), 236)], per=8)
            L = length(tube)
            s.tube(tube, 27.0, YELLOW, bands=[(40, 47, RED), (82, 89, RED), (L - 22, L + 30, BLUE)], gloss=0.25)
            for k in range(4):
                p, dr = point_at(tube, 30 + k * 28)
                nx, ny = -dr[1], dr[0]
                s.stroke([(p[0] + nx * 10, p[1] + ny * 10), (p[0] + nx * 4 + dr[0] * 4, p[1] + ny * 4 + dr[1] * 4)], INK, 1.0, opacity=0.6)
        # Creases pulled tight round his neck.
        for k in range(-3, 4):
            if k == 0:
                continue
            x = 290 + k * 9
            s.stroke(catmull([(290 + k * 4, 178), (x + k * 1.5, 196), (x + k * 5, 226)]), INK, 1.0, opacity=0.5)
        # The blue floor flap and the back wall's blue top tube, crumpled.
        flap = catmull([(228, 262), (262, 244), (300, 240), (342, 250), (350, 276), (290, 286), (232, 284)], closed=True, per=6)
        s.blob(flap, BLUE, shade=(2, 2), light=(1.2, 1.2), ink=1.6,
               inner=lambda: s.stroke([(244, 266), (336, 262)], SEAM, 1.0, opacity=0.6, dash="3 2.5"))
        s.tube(catmull([(150, 262), (176, 254), (200, 264), (222, 252)], per=8), 10.0, BLUE, gloss=0.3)
        s.tube(catmull([(413, 262), (387, 254), (363, 264), (341, 256)], per=8), 10.0, BLUE, gloss=0.3)
        for k in range(10):
            x = 150 + ((k * 0.618 + 0.3) % 1.0) * 265
            y = 200 + ((k * 0.382 + 0.1) % 1.0) * 60
            s.stroke(catmull([(x, y), (x + 3, y + 8), (x + 1, y + 16)]), INK, 1.0, opacity=0.4)

    s.blob(fabric, RED, shade=(3.2, 3.2), light=(2, 2), inner=inner)


def draw_lip(s, value):
    d = deflation(value)
    if value == 100:
        draw_heap(s)
        draw_front_tube(s, d)
        return
    x0, y0, w, h = L["lip%d" % value]
    base = 286.0
    n = 48
    top = []
    for i in range(n + 1):
        u = i / n
        x = x0 + w * u
        y = base - lip_profile(value, u) + 1.6 * math.sin(u * 19 + value)
        top.append((x, max(y, y0 + 6.5)))
    fabric = top + [(x0 + w, 300), (x0, 300)]

    def inner():
        # Folds: soft shade bands dropping from the hem.
        folds = 9
        for k in range(folds):
            u = (k + 0.5) / folds + 0.02 * math.sin(k * 2.3)
            x = x0 + w * u
            yt = base - lip_profile(value, u)
            yb = 290
            bend = 4 * math.sin(k * 1.7 + value)
            band = catmull([(x - 3, yt + 3), (x + bend - 4, (yt + yb) / 2), (x - 2, yb), (x + 3, yb), (x + bend + 3, (yt + yb) / 2), (x + 2, yt + 3)],
                           closed=True, per=4)
            s.fill(band, "#4a1f3a", 0.22)
            s.stroke(catmull([(x + 2, yt + 4), (x + bend + 2.5, (yt + yb) / 2), (x + 2, yb)]), INK, 1.0, opacity=0.55)
        # A stitched seam across the slack wall.
        s.stroke([(p[0], p[1] + 12) for p in top[3:-3]], SEAM, 1.0, opacity=0.7, dash="3 2.5")

    s.blob(fabric, RED, shade=(3, 3), light=(1.8, 1.8), inner=inner)
    # The hem: the wall's soft yellow top tube, lumpy now that it has lost air.
    hem = [(x, y + 1) for x, y in top[1:-1]]
    widths = [12.0 + 1.6 * math.sin(i * 0.9 + value) for i in range(len(hem))]
    s.tube(hem, widths, YELLOW, gloss=0.3)
    for i in range(5, len(hem) - 4, 9):
        p = hem[i]
        s.stroke(catmull([(p[0] - 1, p[1] - 5.5), (p[0] + 0.8, p[1]), (p[0] - 1, p[1] + 5.5)]), INK, 1.0, opacity=0.6)
    # The front wall's top tube, exactly as the room draws it, so the lip grows out of it.
    draw_front_tube(s, d)


# ------------------------------------------------------------------ the room


def draw_wall_and_floor(s):
    s.fill([(0, 0), (560, 0), (560, 240), (0, 240)], WALL, smooth=False)
    # Faint wallpaper: soft stripes and little diamonds.
    for k in range(21):
        x = k * 28 + 6
        s.fill([(x, 0), (x + 9, 0), (x + 9, 240), (x, 240)], WALL_PATTERN, 0.35, smooth=False)
    for row in range(9):
        for k in range(20):
            x = k * 28 + 24 + (14 if row % 2 else 0)
            y = 14 + row * 26
            s.fill([(x, y - 3), (x + 2.2, y), (x, y + 3), (x - 2.2, y)], "#7a6680", 0.5, smooth=False)
    # Warm light from the window at the upper left.
    s.fill([(0, 0), (560, 0), (560, 240), (0, 240)],
           s.radial([(0, "#ffd9a0", 0.22), (1, "#ffd9a0", 0)], 60, 60, 260), smooth=False)

    # The window.
    wx, wy, ww, wh = 12, 26, 60, 92
    s.blob(rrect(wx - 4, wy - 4, ww + 8, wh + 8, 3), "#7a4a2e", shade=(2, 2), light=(1.2, 1.2))
    sky = rrect(wx, wy, ww, wh, 1.5)

    def sky_inner():
        s.fill([(wx, wy), (wx + ww, wy), (wx + ww, wy + wh), (wx, wy + wh)], "#f4c98a", smooth=False)
        s.fill([(wx, wy), (wx + ww, wy), (wx + ww, wy + wh * 0.45), (wx, wy + wh * 0.45)], "#9fc6e0", smooth=False)
        s.fill(ellipse(wx + 40, wy + 30, 9, 9, 24), "#fff1c1")
        s.fill(catmull([(wx + 4, wy + 62), (wx + 14, wy + 55), (wx + 26, wy + 58), (wx + 36, wy + 52), (wx + 52, wy + 60),
                        (wx + 60, wy + 66), (wx, wy + 70)], closed=True, per=5), "#fbe4c6", 0.9)

    s.blob(sky, "#f4c98a", shade=None, light=None, ink=1.6, inner=sky_inner)
    s.stroke([(wx + ww / 2, wy), (wx + ww / 2, wy + wh)], "#7a4a2e", 3.2, cap="butt")
    s.stroke([(wx, wy + wh * 0.5), (wx + ww, wy + wh * 0.5)], "#7a4a2e", 3.2, cap="butt")
    s.stroke([(wx + ww / 2, wy), (wx + ww / 2, wy + wh)], INK, 0.8, opacity=0.5)
    # Curtains.
    for side in (-1, 1):
        cx = wx - 3 if side < 0 else wx + ww + 3
        cur = catmull([(cx - side * 1, wy - 8), (cx + side * 10, wy - 8), (cx + side * 6, wy + 40), (cx + side * 12, wy + wh + 10),
                       (cx - side * 2, wy + wh + 12), (cx - side * 4, wy + 40)], closed=True, per=6)
        s.blob(cur, "#c75b4a", shade=(2, 2), light=(1.4, 1.4), ink=1.8)
    s.tube([(wx - 14, wy - 8), (wx + ww + 14, wy - 8)], 4.0, "#7a4a2e", gloss=0.5, ink=1.4)
    # The window sill.
    s.blob(rrect(wx - 8, wy + wh + 4, ww + 16, 6, 1.5), "#8a5632", shade=(1.5, 1.5), light=(1, 1), ink=1.6)

    # A framed picture on the right: the drummer's hero, a smiling sun.
    px, py, pw, ph = 488, 38, 54, 60
    s.blob(rrect(px, py, pw, ph, 2), "#d9a93b", shade=(2, 2), light=(1.2, 1.2))
    s.blob(rrect(px + 6, py + 6, pw - 12, ph - 12, 1), "#e9dcc3", shade=(1.4, 1.4), light=None, ink=1.4)
    for k in range(10):
        a = math.radians(k * 36)
        c = (px + pw / 2, py + ph / 2)
        s.stroke([(c[0] + math.cos(a) * 11, c[1] + math.sin(a) * 11), (c[0] + math.cos(a) * 16, c[1] + math.sin(a) * 16)], "#e9892c", 2.0)
    s.blob(ellipse(px + pw / 2, py + ph / 2, 8.5, 8.5, 28), "#f2c23f", shade=(1.4, 1.4), light=(1, 1), ink=1.4)
    s.stroke(arc(px + pw / 2, py + ph / 2 + 1, 4.5, 3.5, 20, 160, 10), INK, 1.0)
    s.fill(ellipse(px + pw / 2 - 3, py + ph / 2 - 2.5, 0.9, 1.2, 10), INK)
    s.fill(ellipse(px + pw / 2 + 3, py + ph / 2 - 2.5, 0.9, 1.2, 10), INK)
    s.stroke([(px + pw / 2 - 12, py - 1), (px + pw / 2, py - 12), (px + pw / 2 + 12, py - 1)], INK, 1.0, smooth=False)

    # Party bunting strung across the wall.
    for (x0, y0), (x1, y1), sag in (((78, 10), (282, 12), 26.0), ((282, 12), (486, 10), 26.0)):
        string = []
        for i in range(41):
            t = i / 40.0
            string.append((lerp(x0, x1, t), lerp(y0, y1, t) + sag * 4 * t * (1 - t)))
        s.stroke(string, INK, 1.0)
        colours = (RED, YELLOW, BLUE)
        for k in range(7):
            t = (k + 0.5) / 7.0
            i = int(round(t * 40))
            p = string[i]
            q = string[min(i + 2, 40)]
            a = math.atan2(q[1] - p[1], q[0] - p[0])
            w, h = 9.0, 12.0
            c, sn = math.cos(a), math.sin(a)
            tip = (p[0] + sn * h, p[1] + c * h)
            flag = [(p[0] - c * w / 2, p[1] - sn * w / 2), (p[0] + c * w / 2, p[1] + sn * w / 2), tip]
            s.blob(flag, colours[k % 3], shade=(0.8, 0.8), light=None, ink=1.3, smooth=False)

    # Skirting board.
    s.fill([(0, 226), (560, 226), (560, 240), (0, 240)], SKIRTING, smooth=False)
    s.fill([(0, 226), (560, 226), (560, 228.5), (0, 228.5)], "#5c4a60", smooth=False)
    s.stroke([(0, 240), (560, 240)], INK, 1.4)

    # Floor boards in perspective.
    s.fill([(0, 240), (560, 240), (560, 420), (0, 420)], FLOOR, smooth=False)
    vp = (280.0, -420.0)
    for k in range(-12, 13):
        xb = 280 + k * 46
        t = (240 - vp[1]) / (420 - vp[1])
        xt = vp[0] + (xb - vp[0]) * t
        s.stroke([(xt, 240), (xb, 420)], PLANK, 1.1, opacity=0.9)
        # Staggered board ends.
        for j in range(3):
            yy = 258 + ((k * 53 + j * 71) % 150)
            tt = (yy - vp[1]) / (420 - vp[1])
            xa = vp[0] + (xb - vp[0]) * tt
            xb2 = vp[0] + (xb + 46 - vp[0]) * tt
            s.stroke([(xa, yy), (xb2, yy)], PLANK, 1.0, opacity=0.8)
        # Grain.
        tt = (330 - vp[1]) / (420 - vp[1])
        xa = vp[0] + (xb + 23 - vp[0]) * tt
        s.stroke(catmull([(xa - 6, 300 + (k % 3) * 20), (xa - 2, 320 + (k % 3) * 20), (xa + 3, 350 + (k % 3) * 20)]),
                 "#a86a35", 1.0, opacity=0.6)
    # Floor shading: light from the window, darker toward the front corners.
    s.fill([(0, 240), (560, 240), (560, 420), (0, 420)],
           s.linear([(0, "#fff0d0", 0.18), (0.35, "#fff0d0", 0.0), (1, "#2a1410", 0.0)], 0, 240, 0, 420), smooth=False)
    # A rug under the castle.
    s.blob(ellipse(CX, 330, 230, 26, 64), "#6e8a6a", shade=(0, 3), light=None, ink=1.6,
           inner=lambda: s.stroke(ellipse(CX, 330, 222, 22, 64), "#e8d7b0", 1.2, closed=True, opacity=0.7, dash="4 3"))


def draw_plant(s):
    """A rubber plant in a terracotta pot, keeping the blower company from across the room."""
    px, py = 522.0, 350.0
    s.shadow(px + 4, py + 2, 24, 4, 0.4, 2)
    leaves = [((-22, -18), -62, 1.45), ((22, -22), 58, 1.45), ((-18, -44), -32, 1.55), ((18, -50), 30, 1.55), ((-6, -70), -10, 1.5),
              ((10, -76), 14, 1.4), ((0, -40), 4, 1.5)]
    stems = []
    for (dx, dy), ang, k in leaves:
        tip = (px + dx, py - 30 + dy)
        stems.append(tip)
        s.stroke(catmull([(px, py - 28), (px + dx * 0.4, py - 30 + dy * 0.5), tip]), "#4f6b2e", 2.2)
    for (dx, dy), ang, k in leaves:
        c = (px + dx, py - 30 + dy)
        leaf = [rotate(p, c, ang) for p in catmull([(c[0], c[1] - 15 * k), (c[0] + 7.5 * k, c[1] - 3 * k), (c[0] + 3 * k, c[1] + 10 * k),
                                                   (c[0], c[1] + 13 * k), (c[0] - 3 * k, c[1] + 10 * k), (c[0] - 7.5 * k, c[1] - 3 * k)],
                                                  closed=True, per=5)]
        s.blob(leaf, "#6f9a3c", shade=(1.8, 1.8), light=(1.1, 1.1), ink=1.8)
        s.stroke([rotate((c[0], c[1] - 11 * k), c, ang), rotate((c[0], c[1] + 10 * k), c, ang)], "#3f5a22", 1.0)
    pot = [(px - 19, py - 30), (px + 19, py - 30), (px + 15, py), (px - 15, py)]
    s.blob(pot, "#c8693e", shade=(2.2, 2), light=(1.2, 1.2), smooth=False)
    s.blob(rrect(px - 22, py - 35, 44, 8, 2.5), "#d97b4c", shade=(1.4, 1.4), light=(1, 1), ink=1.8)
    s.fill(ellipse(px, py - 32.5, 18, 2.2, 24), "#5a3a22", 0.9)


def draw_vignette(s):
    s.fill([(0, 0), (560, 0), (560, 420), (0, 420)],
           s.radial([(0, "#1a0f14", 0), (0.62, "#1a0f14", 0), (1, "#1a0f14", 0.42)], 280, 200, 390), smooth=False)


# ------------------------------------------------------------------ the blower

BOX = (6.0, 292.0, 64.0, 106.0)


def draw_socket(s):
    s.blob(rrect(18, 200, 14, 18, 2.5), "#e9dcc3", shade=(1.2, 1.2), light=(0.8, 0.8), ink=1.4)
    s.fill(ellipse(23, 207, 1, 1.6, 8), INK)
    s.fill(ellipse(27, 207, 1, 1.6, 8), INK)
    s.stroke(catmull([(25, 211), (30, 232), (14, 262), (10, 290), (14, 296)]), "#2f2c33", 2.4)


def draw_dial_face(s):
    c = pt("dialCentre")
    s.blob(ellipse(c[0], c[1], 20.1, 20.1, 48), "#3b403a", shade=(1.6, 1.6), light=(1.2, 1.2), ink=SILHOUETTE)
    face = ellipse(c[0], c[1], 17.2, 17.2, 48)

    def inner():
        # Red zone at the top of the travel.
        a0, a1 = 99.0 - 90, 121.02 - 90
        zone = arc(c[0], c[1], 16, 16, a0, a1, 8) + list(reversed(arc(c[0], c[1], 11.5, 11.5, a0, a1, 8)))
        s.fill(zone, "#d8443a", smooth=False)

    s.blob(face, DIAL_FACE, shade=(1.3, 1.3), light=None, ink=1.4, inner=inner)
    start = -21.98 - 77.0
    for k in range(11):
        ang = math.radians(start + 22.0 * k - 90.0)
        r0 = 12.5 if k % 2 == 0 else 14.0
        s.stroke([(c[0] + math.cos(ang) * r0, c[1] + math.sin(ang) * r0), (c[0] + math.cos(ang) * 16.2, c[1] + math.sin(ang) * 16.2)],
                 INK, 1.3 if k % 2 == 0 else 0.9)
    # Glass glint.
    s.stroke(arc(c[0], c[1], 14.5, 14.5, 200, 245, 8), "#ffffff", 1.4, opacity=0.7)


def draw_lamp_housing(s):
    c = pt("lampCentre")
    s.blob(ellipse(c[0], c[1], 9.8, 9.8, 36), CHROME, shade=(1.5, 1.5), light=(1, 1), ink=SILHOUETTE)


def draw_lamp_off(s):
    c = pt("lampCentre")
    draw_lamp_housing(s)
    s.blob(ellipse(c[0], c[1], 6.6, 6.6, 32), LAMP_OFF, shade=(1.3, 1.3), light=None, ink=1.2)
    s.fill(ellipse(c[0] - 2.2, c[1] - 2.4, 1.8, 1.2, 12, -35), "#ffffff", 0.55)


def hose_line():
    return bezier((68.0, 344.0), (96.0, 353.0), (118.0, 335.0), (131.0, 302.0), 40)


def draw_hose(s, bulge):
    line = hose_line()
    if bulge:
        Lc = length(line)
        ws = []
        acc = 0.0
        for i, p in enumerate(line):
            if i:
                acc += math.hypot(p[0] - line[i - 1][0], p[1] - line[i - 1][1])
            u = acc / Lc
            ws.append(13.6 + 6.0 * math.sin(math.pi * u) ** 0.7 + 1.2 * math.sin(u * 18))
        width = ws
        colour = "#4f86c8"
    else:
        width = 12.0
        colour = HOSE
    pts = tube_outline(line, width)
    wmean = width if not isinstance(width, list) else sum(width) / len(width)

    def inner():
        # Corrugations.
        Lc = length(line)
        s0 = 4.0
        while s0 < Lc - 3:
            p, dr = point_at(line, s0)
            nx, ny = -dr[1], dr[0]
            w = wmean * 0.62
            s.stroke(catmull([(p[0] + nx * w, p[1] + ny * w), (p[0] + dr[0] * 1.3, p[1] + dr[1] * 1.3), (p[0] - nx * w, p[1] - ny * w)]),
                     "#1f3f6e", 1.0, opacity=0.7)
            s0 += 4.2 if not bulge else 5.0

    s.blob(pts, colour, shade=(2.2, 2.2), light=(1.2, 1.2), inner=inner)
    hl = offset(sub_polyline(line, 5, length(line) - 5), -wmean * 0.26)
    s.stroke(hl, LIGHT, 1.4 if bulge else 1.0, opacity=0.75)
    # Cuffs at both ends.
    for s_end, sgn in ((2.0, 1), (length(line) - 2.0, -1)):
        p, dr = point_at(line, s_end)
        nx, ny = -dr[1], dr[0]
        half = (13.0 if not bulge else 12.0) / 2 + 1.5
        cuff = [(p[0] + nx * half - dr[0] * 2.6, p[1] + ny * half - dr[1] * 2.6), (p[0] + nx * half + dr[0] * 2.6, p[1] + ny * half + dr[1] * 2.6),
                (p[0] - nx * half + dr[0] * 2.6, p[1] - ny * half + dr[1] * 2.6), (p[0] - nx * half - dr[0] * 2.6, p[1] - ny * half - dr[1] * 2.6)]
        s.blob(cuff, CHROME, shade=(1, 1), light=(0.8, 0.8), ink=1.6, smooth=False)
    if bulge:
        # Swooshes along the hose: the air rushing into the castle.
        for k, (s0, side) in enumerate(((14.0, 1), (34.0, -1), (56.0, 1))):
            p, dr = point_at(line, s0)
            nx, ny = -dr[1], dr[0]
            o = side * 13.5
            base = (p[0] + nx * o, p[1] + ny * o)
            s.stroke([base, (base[0] + dr[0] * 9, base[1] + dr[1] * 9)], "#ffffff", 1.6, opacity=0.9)


def draw_blower(s):
    x, y, w, h = BOX
    s.shadow(x + w / 2 + 3, y + h + 1, w * 0.6, 4, 0.45, 2)
    box = rrect(x, y, w, h, 6)

    def inner():
        # Front panel, a vent strip and rivets.
        s.fill(rrect(x + 5, y + 8, w - 10, h - 18, 4), "#7d8b7a")
        s.stroke(rrect(x + 5, y + 8, w - 10, h - 18, 4) + [rrect(x + 5, y + 8, w - 10, h - 18, 4)[0]], INK, 1.0, opacity=0.6)
        for k in range(5):
            xx = x + 12 + k * 10
            s.stroke([(xx, y + h - 6), (xx + 6, y + h - 6)], INK, 1.6)
        for rx, ry in ((x + 4, y + 4), (x + w - 4, y + 4), (x + 4, y + h - 12), (x + w - 4, y + h - 12)):
            s.fill(ellipse(rx, ry, 1.5, 1.5, 10), "#9aa798")
            s.stroke(ellipse(rx, ry, 1.5, 1.5, 10), INK, 0.7, closed=True)

    s.blob(box, BLOWER, shade=(3, 3), light=(1.8, 1.8), inner=inner)
    # Top vent grille where the puffs come out.
    s.blob(rrect(x + 10, y - 5, 30, 7, 2.5), "#56625a", shade=(1, 1), light=(0.8, 0.8), ink=1.6)
    for k in range(5):
        s.stroke([(x + 14 + k * 5.5, y - 3), (x + 14 + k * 5.5, y + 0.5)], INK, 1.0)
    # Little rubber feet.
    for fx in (x + 6, x + w - 14):
        s.blob(rrect(fx, y + h - 1, 8, 4, 1.5), "#2f2c33", shade=None, light=None, ink=1.2)
    draw_lamp_off(s)
    draw_dial_face(s)


# ------------------------------------------------------------------ microphones

MIRROR_X = pt("micFootL")[0] + pt("micFootR")[0]


def draw_mic(s, side):
    def P(x, y):
        return (x, y) if side < 0 else (MIRROR_X - x, y)

    def Ps(pts):
        return [P(*p) for p in pts]

    foot = pt("micFootL")
    hub = (foot[0], foot[1] - 12)
    # Tripod legs.
    for fx, fy in ((foot[0] - 21, foot[1] - 1.7), (foot[0] + 21, foot[1] - 1.7), (foot[0] + 3, foot[1] - 1.3)):
        s.tube(Ps([hub, (fx, fy)]), 3.0, STAND, gloss=0.6, ink=1.6)
    for fx, fy in ((foot[0] - 21, foot[1] - 1.7), (foot[0] + 21, foot[1] - 1.7), (foot[0] + 3, foot[1] - 1.3)):
        s.blob(ellipse(*P(fx, fy), 2.6, 1.1, 12), "#2f2c33", shade=None, light=None, ink=1.0)
    # Pole and boom.
    top = (foot[0], foot[1] - 100)
    s.tube(Ps([hub, top]), 4.0, STAND, gloss=0.7, ink=1.8)
    s.tube(Ps([(foot[0], hub[1] - 28), (foot[0], hub[1] - 22)]), 7.0, "#5d5d66", gloss=0.6, ink=1.6)
    head = (204.0, 104.0)
    boom_end = (191.0, 120.0)
    s.tube(Ps([(foot[0] - 6, top[1] + 8), top, boom_end]), 3.4, STAND, gloss=0.6, ink=1.6)
    s.blob(ellipse(*P(*top), 4.2, 4.2, 16), "#5d5d66", shade=(1, 1), light=(0.8, 0.8), ink=1.6)
    # The microphone: black body, silver ball grille, aimed at the drummer.
    axis = math.radians(38.0)
    dx, dy = math.cos(axis), math.sin(axis)
    back = (head[0] - dx * 14, head[1] - dy * 14)
    s.blob(Ps(tube_outline([back, head], 12.5)), MIC_BODY, shade=(1.6, 1.6), light=(1.2, 1.2))
    # Yoke from the boom.
    s.stroke(Ps([boom_end, (back[0] + 3, back[1] + 4)]), STAND, 3.0)
    s.stroke(Ps([boom_end, (back[0] + 3, back[1] + 4)]), INK, 0.8, opacity=0.6)
    g = (head[0] + dx * 3, head[1] + dy * 3)
    grille = ellipse(*P(*g), 10.5, 10.5, 36)

    def mesh():
        # Fine crossed wires of the grille.
        for k in range(-6, 7):
            for sgn in (-1, 1):
                a = (g[0] + k * 2.5 - 12, g[1] - 12 * sgn)
                b = (g[0] + k * 2.5 + 12, g[1] + 12 * sgn)
                s.stroke([P(*a), P(*b)], "#8d9299", 0.7, smooth=False, opacity=0.85)

    s.blob(grille, GRILLE, shade=(2.2, 2.2), light=(1.4, 1.4), inner=mesh)
    s.fill(ellipse(*P(g[0] - 3.5, g[1] - 4), 2.6, 1.6, 12, -35 if side < 0 else 35), "#ffffff", 0.8)
    # Band between body and grille.
    ring = (head[0] - dx * 5, head[1] - dy * 5)
    s.tube(Ps([(ring[0] - dy * 6.5, ring[1] + dx * 6.5), (ring[0] + dy * 6.5, ring[1] - dx * 6.5)]), 3.2, "#8d9299", gloss=0.5, ink=1.4)


def draw_mic_shake(s, side):
    c = (204.0, 104.5) if side < 0 else (MIRROR_X - 204.0, 104.5)
    for k, r in enumerate((17.0, 23.0)):
        for sgn in (-1, 1):
            a0 = 140 if sgn < 0 else -40
            pts = arc(c[0], c[1], r * 1.15, r * 0.78, a0, a0 + 80, 10)
            s.stroke(pts, "#fffbef", 3.2 - k * 0.6, opacity=0.9)
            s.stroke(pts, INK, 1.2)


# ------------------------------------------------------------------ the drummer

HEAD_C = (289.83, 146.0)


def face_colour(strain):
    return mix_colour(FACE, FACE_RED, 0.85 * smoothstep(0.4, 0.8, strain))


def head_params(strain):
    """Expression from cheerful (0) to cross-eyed (1); every feature moves
    continuously with the strain so that neighbouring heads dissolve well."""
    s = strain
    keys = [0, 0.2, 0.35, 0.5, 0.75, 1.0]

    def pick(vals):
        for i in range(len(keys) - 1):
            if keys[i] <= s <= keys[i + 1]:
                t = (s - keys[i]) / (keys[i + 1] - keys[i])
                return lerp(vals[i], vals[i + 1], t)
        return vals[-1]

    return {
        "brow_tilt": pick([0, 3, 8, 16, 24, -18]),    # inner end down (degrees)
        "brow_lift": pick([-3.0, -1.5, 0.5, 1.2, 1.8, -3.5]),
        "lid": pick([0.0, 0.05, 0.32, 0.5, 0.72, 0.0]),
        "pupil_dx": pick([0, 0.2, 0, 0, 0, 0]),
        "pupil_dy": pick([-0.4, 1.1, 1.6, 1.4, 1.2, 0.0]),
        "cross": pick([0, 0, 0, 0, 0, 2.1]),
        "mouth_w": pick([23, 19, 12, 19, 23, 22]),
        "mouth_open": pick([8.5, 4.5, 0.0, 5.0, 6.0, 8.0]),
        "mouth_curve": pick([6.5, 5.0, 1.8, 0.0, -3.0, -3.5]),
        "teeth": s >= 0.45,
        "tongue": s <= 0.1 or abs(s - 0.35) < 0.01,
        "wobble_mouth": pick([0, 0, 0, 0, 0.3, 1.0]),
        "sweat": pick([0, 0, 0, 0, 1, 3]),
        "vein": s >= 0.7,
    }


def draw_curls(s):
    c = HEAD_C
    for side in (-1, 1):
        pts = [(-28, -18, 9.5), (-33, -5, 9.5), (-31, 9, 9.0), (-24, 19, 7.5), (-22, -27, 8.0)]
        for dx, dy, r in pts:
            x = c[0] + side * abs(dx) if side > 0 else c[0] + dx
            s.blob(ellipse(x, c[1] + dy, r, r * 0.95, 24), CURLS, shade=(2.2, 2.2), light=(1.4, 1.4), ink=1.8)
            s.stroke(arc(x + 1, c[1] + dy + 1, r * 0.5, r * 0.45, 200, 330, 8), "#b85c12", 1.0)


def draw_face(s, strain, eyes="open", mouth=None):
    p = head_params(strain)
    c = HEAD_C
    fc = face_colour(strain)
    face = ellipse(c[0], c[1], 24.0, 26.0, 56)

    def inner():
        s.fill(ellipse(c[0] - 13, c[1] + 11, 4.2, 3.2, 16), "#f07c7c", 0.55)
        s.fill(ellipse(c[0] + 13, c[1] + 11, 4.2, 3.2, 16), "#f07c7c", 0.55)

    s.blob(face, fc, shade=(2.6, 2.4), light=(1.5, 1.5), inner=inner)
    # Eyes.
    for k, ex in enumerate((c[0] - 6.6, c[0] + 6.6)):
        ey = c[1] - 5.0
        sgn = -1 if k == 0 else 1
        # Brows.
        bt = p["brow_tilt"] * (-sgn)
        bc = (ex + sgn * 0.6, ey - 8.2 + p["brow_lift"])
        brow = [rotate((bc[0] - 4.2, bc[1] + 0.8), bc, bt), rotate((bc[0], bc[1] - 0.9), bc, bt), rotate((bc[0] + 4.2, bc[1] + 0.8), bc, bt)]
        if eyes == "wince":
            brow = [rotate(q, bc, -sgn * 14) for q in brow]
            brow = translate(brow, 0, 2.0)
        s.stroke(catmull(brow), INK, 1.8)
        if eyes == "closed":
            s.stroke(arc(ex, ey + 0.5, 4.0, 2.6, 10, 170, 10), INK, 1.5)
            s.stroke([(ex + sgn * 3.6, ey + 1.5), (ex + sgn * 5.0, ey + 0.2)], INK, 1.0)
            continue
        if eyes == "wince":
            s.stroke([(ex - sgn * 3.5, ey - 2.8), (ex + sgn * 2.5, ey + 0.4), (ex - sgn * 3.5, ey + 2.8)], INK, 1.7, smooth=False)
            continue
        white = ellipse(ex, ey, 4.3, 5.1, 28)
        lid = p["lid"]

        def eye_inner(ex=ex, ey=ey, k=k):
            px = ex + p["pupil_dx"] + (p["cross"] if k == 0 else -p["cross"])
            py = ey + p["pupil_dy"]
            s.fill(ellipse(px, py, 2.1, 2.3, 16), INK)
            s.fill(ellipse(px - 0.7, py - 0.8, 0.65, 0.65, 8), "#ffffff")
            if lid > 0.01:
                ly = ey - 5.1 + 10.2 * lid
                s.fill([(ex - 6, ey - 7), (ex + 6, ey - 7), (ex + 6, ly), (ex - 6, ly)], fc, smooth=False)
                s.stroke([(ex - 5, ly + 0.3), (ex, ly - 0.3), (ex + 5, ly + 0.3)], INK, 1.3)

        s.blob(white, "#ffffff", shade=(0.8, 0.8), light=None, ink=1.2, inner=eye_inner)
    # Nose.
    s.blob(ellipse(c[0], c[1] + 5.5, 5.4, 5.0, 24), NOSE, shade=(1.4, 1.4), light=None, ink=1.6)
    s.fill(ellipse(c[0] - 1.8, c[1] + 3.8, 1.6, 1.1, 10, -30), "#ffffff", 0.85)
    # Mouth.
    draw_mouth(s, p if mouth is None else dict(p, **mouth), c, fc)
    # Strain marks.
    if p["vein"] and eyes == "open":
        vx, vy = c[0] + 12, c[1] - 17
        for a in (0, 90):
            s.stroke([rotate((vx - 2.4, vy), (vx, vy), a + 45), rotate((vx + 2.4, vy), (vx, vy), a + 45)], "#c0283a", 1.3)
    for k in range(int(round(p["sweat"]))):
        sx, sy = [(c[0] - 19, c[1] - 10), (c[0] + 20, c[1] - 4), (c[0] - 15, c[1] - 19)][k]
        drop = [(sx, sy - 4)] + arc(sx, sy + 0.8, 2.3, 2.5, -20, 200, 10)
        s.blob(drop, "#bfe3f7", shade=(0.6, 0.6), light=None, ink=1.0)
        s.fill(ellipse(sx - 0.7, sy + 0.2, 0.5, 0.8, 8), "#ffffff")


def draw_mouth(s, p, c, fc):
    my = c[1] + 15.5
    w = p["mouth_w"]
    o = p["mouth_open"]
    cv = p["mouth_curve"]
    wob = p["wobble_mouth"]
    # Clown paint around the mouth.
    paint = catmull([(c[0] - w / 2 - 3.5, my - 1.5 - cv * 0.6), (c[0], my + cv * 0.5 + o * 0.5 + 4.5), (c[0] + w / 2 + 3.5, my - 1.5 - cv * 0.6),
                     (c[0], my - 3.0)], closed=True, per=8)
    s.fill(paint, "#f4b7a6", 0.6)
    if o < 0.5:
        line = catmull([(c[0] - w / 2, my - cv * 0.5), (c[0], my + cv * 0.5), (c[0] + w / 2, my - cv * 0.5)])
        s.stroke(line, INK, 1.6)
        if p["tongue"]:
            t = ellipse(c[0] + w / 2 - 2.2, my + 1.8, 2.4, 2.6, 16, 20)
            s.blob(t, "#e96a7a", shade=(0.6, 0.6), light=None, ink=1.1)
            s.stroke(line, INK, 1.6)
        return
    top = []
    bot = []
    for i in range(13):
        u = i / 12.0
        x = c[0] - w / 2 + w * u
        bend = math.sin(math.pi * u)
        wig = wob * 1.1 * math.sin(u * 22)
        top.append((x, my - cv * 0.5 + cv * bend * 0.4 + wig - o * 0.35 * bend))
        bot.append((x, my - cv * 0.5 + cv * bend + o * bend + wig * 0.6))
    mouth = top + list(reversed(bot[1:-1]))

    def inner():
        s.fill([(c[0] - w, my - 20), (c[0] + w, my - 20), (c[0] + w, my + 20), (c[0] - w, my + 20)], "#6b1a22", smooth=False)
        if p["teeth"]:
            s.fill([(c[0] - w, my - 20), (c[0] + w, my - 20), (c[0] + w, my + 20), (c[0] - w, my + 20)], "#fffdf5", smooth=False)
            mid = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in zip(top, bot)]
            s.stroke(mid, INK, 1.0)
            for k in range(1, 6):
                i = int(k * 12 / 6)
                s.stroke([top[i], bot[i]], INK, 0.9)
        else:
            s.fill(ellipse(c[0] + 1, my + o * 0.6 + cv * 0.8, w * 0.25, 3.2, 16), "#e96a7a")

    s.blob(mouth, "#6b1a22", shade=None, light=None, ink=1.6, inner=inner)


def draw_hat(s):
    c = HEAD_C
    hat = [(c[0] - 11, c[1] - 22), (c[0] + 4, c[1] - 39), (c[0] + 12, c[1] - 24)]
    hat = catmull([hat[0], (c[0] - 3, c[1] - 31), hat[1], (c[0] + 9, c[1] - 31), hat[2], (c[0], c[1] - 21)], closed=True, per=5)

    def inner():
        for k in range(3):
            y = c[1] - 26 - k * 6
            s.fill(ellipse(c[0] + 1 + k * 1.3, y, 2.0, 2.0, 10), "#f2c23f")

    s.blob(hat, BLUE, shade=(1.6, 1.6), light=(1, 1), ink=1.8, inner=inner)
    s.blob(ellipse(c[0] + 4.2, c[1] - 39, 3.2, 3.2, 16), "#f2c23f", shade=(1, 1), light=(0.7, 0.7), ink=1.5)


def draw_head(s, strain, eyes="open", mouth=None):
    draw_curls(s)
    draw_face(s, strain, eyes, mouth)
    draw_hat(s)


def draw_body(s):
    # The static leg (his left), bent, big shoe poking out right of the kick.
    draw_leg(s, [(318, 234), (335, 230), (343, 240), (338, 251.5)], +1)
    # Torso: a baggy purple costume with lime dots.
    torso = catmull([(290, 176), (316, 182), (326, 196), (330, 222), (334, 248), (292, 254), (252.5, 248), (254.5, 222), (256, 196), (266, 182)],
                    closed=True, per=6)

    def dots():
        for k, (dx, dy) in enumerate(((262, 200), (280, 192), (306, 196), (322, 210), (270, 222), (296, 216), (318, 236),
                                      (258, 240), (284, 240), (306, 250), (262, 258), (326, 258))):
            s.fill(ellipse(dx, dy, 3.2, 3.0, 12), DOTS)
            s.stroke(arc(dx, dy, 3.2, 3.0, 20, 120, 6), "#7f9e2c", 0.8)

    s.blob(torso, COSTUME, shade=(3.2, 3), light=(1.8, 1.8), inner=dots)
    # Pom-pom buttons.
    for by in (198, 214):
        s.blob(ellipse(291, by, 3.6, 3.6, 16), CURLS, shade=(1, 1), light=(0.8, 0.8), ink=1.4)
    # Ruff collar: a scalloped frill, pleats toward the neck.
    ruff = []
    N = 15
    for i in range(N * 8):
        a = 2 * math.pi * i / (N * 8)
        r = 0.86 + 0.14 * abs(math.sin(N * a / 2))
        ruff.append((290 + math.cos(a) * 28 * r, 182.5 + math.sin(a) * 8.6 * r))
    s.blob(ruff, "#fbfaf4", shade=(1.4, 1.8), light=None, ink=1.9, smooth=False)
    s.fill(ellipse(290, 180.5, 13, 3.6, 24), "#d9d2c8")
    for i in range(N):
        a = 2 * math.pi * i / N
        if math.sin(a) > -0.35:
            s.stroke([(290 + math.cos(a) * 13, 180.5 + math.sin(a) * 3.6), (290 + math.cos(a) * 24, 182.5 + math.sin(a) * 7.6)], INK, 0.9,
                     opacity=0.55)


def draw_leg(s, ctrl, side):
    """A baggy trouser leg ending in a frilly cuff and a big clown shoe;
    side is the way the toe points (-1 left, +1 right)."""
    line = catmull(ctrl, per=6)
    widths = [lerp(12.5, 15.0, (i / (len(line) - 1)) ** 1.5) for i in range(len(line))]
    pts = tube_outline(line, widths)

    def dots():
        for k in range(3):
            p, _ = point_at(line, 8 + k * 13)
            s.fill(ellipse(p[0] + side * 1.5, p[1] - 1, 2.6, 2.4, 10), DOTS)

    s.blob(pts, COSTUME, shade=(2.2, 2.2), light=(1.2, 1.2), inner=dots)
    ax, ay = ctrl[-1]
    # Shoe first, the cuff falls over it.
    X = lambda dx: ax + side * dx
    shoe = catmull([(X(-6), ay + 11.5), (X(-7.5), ay + 5), (X(0), ay + 2.5), (X(9), ay + 3.5), (X(14.5), ay + 5.5), (X(16), ay + 9),
                    (X(13), ay + 12.2), (X(0), ay + 12.6)], closed=True, per=6)

    def sole():
        s.fill([(X(-10), ay + 11), (X(20), ay + 11), (X(20), ay + 14), (X(-10), ay + 14)], "#8e1f1a", smooth=False)

    s.blob(shoe, SHOE, shade=(1.6, 1.4), light=(1.0, 1.0), inner=sole)
    s.fill(ellipse(X(10.5), ay + 5.6, 2.4, 1.3, 12, -15 * side), "#ffffff", 0.8)
    s.blob(ellipse(X(2.5), ay + 3.2, 2.6, 2.0, 12), YELLOW, shade=None, light=None, ink=1.1)
    # Frilly cuff.
    cuff = []
    for i in range(56):
        t = 2 * math.pi * i / 56
        r = 0.86 + 0.14 * abs(math.sin(4 * t))
        cuff.append((ax + math.cos(t) * 9.5 * r, ay - 1 + math.sin(t) * 3.6 * r))
    s.blob(cuff, "#fbfaf4", shade=(1, 1.2), light=None, ink=1.5, smooth=False)


def draw_kick_leg(s):
    draw_leg(s, [(262, 231), (243, 225), (233, 236), (240, 253)], -1)


# Arms: one pair of arms at six moments of a stroke. Elbows stick out to the
# sides, chicken-wing style, so the sticks can reach the toms right in front.
SHOULDER_L = (267.0, 194.0)
SHOULDER_R = (314.0, 194.0)

ARM_POSES = {
    # name: ((left elbow, hand, tip), (right elbow, hand, tip))
    "armsHit": (((235.0, 204.0), (246.0, 197.0), (266.0, 210.0)), ((346.0, 204.0), (335.0, 197.0), (306.0, 210.5))),
    "armsTomUp": (((237.0, 184.0), (241.0, 158.0), (233.0, 125.0)), ((343.0, 184.0), (340.0, 158.0), (348.0, 125.0))),
    "armsCymbalHit": (((236.0, 204.0), (248.0, 199.0), (268.0, 210.5)), ((345.5, 195.0), (333.0, 180.0), (302.0, 191.0))),
    "armsSilence": (((238.0, 203.5), (252.0, 204.0), (279.0, 210.5)), ((343.0, 203.5), (329.0, 204.0), (302.0, 210.5))),
}


def _mid_pose(a, b, t, sides=(0, 1)):
    out = []
    for i, ((ea, ha, ta), (eb, hb, tb)) in enumerate(zip(a, b)):
        if i not in sides:
            out.append((ea, ha, ta))
            continue
        e = (lerp(ea[0], eb[0], t), lerp(ea[1], eb[1], t))
        h = (lerp(ha[0], hb[0], t), lerp(ha[1], hb[1], t))
        aa = math.atan2(ta[1] - ha[1], ta[0] - ha[0])
        ab = math.atan2(tb[1] - hb[1], tb[0] - hb[0])
        la = math.hypot(ta[0] - ha[0], ta[1] - ha[1])
        lb = math.hypot(tb[0] - hb[0], tb[1] - hb[1])
        # The stick turns the short way round between the two moments.
        turn = (ab - aa + math.pi) % (2 * math.pi) - math.pi
        an = aa + turn * t
        ln = lerp(la, lb, t)
        out.append((e, h, (h[0] + math.cos(an) * ln, h[1] + math.sin(an) * ln)))
    return tuple(out)


ARM_POSES["armsTomMid"] = _mid_pose(ARM_POSES["armsHit"], ARM_POSES["armsTomUp"], 0.5)
ARM_POSES["armsCymbalMid"] = _mid_pose(ARM_POSES["armsCymbalHit"], ARM_POSES["armsTomUp"], 0.5, sides=(1,))


def draw_arms(s, pose):
    for (e, hand, tip), shoulder, side in zip(ARM_POSES[pose], (SHOULDER_L, SHOULDER_R), (-1, 1)):
        wrist = (lerp(e[0], hand[0], 0.8), lerp(e[1], hand[1], 0.8))
        sleeve = catmull([shoulder, e, wrist], per=10)
        widths = [lerp(12.5, 9.5, i / (len(sleeve) - 1)) for i in range(len(sleeve))]
        s.tube(sleeve, widths, COSTUME, gloss=0.5)
        s.fill(ellipse(lerp(shoulder[0], e[0], 0.5), lerp(shoulder[1], e[1], 0.5) - 1, 2.4, 2.2, 10), DOTS)
        # Frilly cuff at the wrist.
        s.blob(ellipse(wrist[0], wrist[1], 5.4, 5.4, 18), "#fbfaf4", shade=(1, 1), light=None, ink=1.5)
        # Stick: 3 units thick, a little butt behind the hand.
        a = math.atan2(tip[1] - hand[1], tip[0] - hand[0])
        butt = (hand[0] - math.cos(a) * 6, hand[1] - math.sin(a) * 6)
        s.tube([butt, tip], 3.0, STICK, gloss=0.8, ink=1.3)
        s.fill(ellipse(tip[0], tip[1], 1.9, 1.9, 10), "#f3d9aa")
        s.stroke(ellipse(tip[0], tip[1], 1.9, 1.9, 10), INK, 1.0, closed=True)
        # Glove wrapped round the stick.
        s.blob(ellipse(hand[0], hand[1], 5.4, 5.0, 20, math.degrees(a)), GLOVE, shade=(1.2, 1.2), light=None, ink=1.7)
        s.stroke([rotate((hand[0] + 1.5, hand[1] - 3.2), hand, math.degrees(a)), rotate((hand[0] + 1.5, hand[1] + 3.2), hand, math.degrees(a))],
                 INK, 0.9, opacity=0.7)


# ------------------------------------------------------------------ the kit

KICK_C = (282.5, 249.5)
KICK_R = 22.6


def draw_kit(s):
    c = KICK_C
    # Spurs.
    for sgn in (-1, 1):
        s.tube([(c[0] + sgn * 18, c[1] + 12), (c[0] + sgn * 27, c[1] + 21)], 2.6, CHROME, gloss=0.5, ink=1.3)
        s.blob(ellipse(c[0] + sgn * 27.2, c[1] + 21.6, 1.9, 1.3, 10), "#2f2c33", shade=None, light=None, ink=1.0)
    # Stand rods for the toms and the cymbal, behind the toms.
    s.tube([(c[0], c[1] - KICK_R + 2), (c[0], 205.5)], 3.0, CHROME, gloss=0.6, ink=1.4)
    s.tube([(c[0] - 14, 218), (c[0] - 5, 224)], 2.6, CHROME, gloss=0.5, ink=1.2)
    s.tube([(c[0] + 14, 218), (c[0] + 5, 224)], 2.6, CHROME, gloss=0.5, ink=1.2)
    # Shell, hoop and front head.
    s.blob(ellipse(c[0], c[1], KICK_R, KICK_R, 56), KICK, shade=(2.6, 2.6), light=(1.6, 1.6))
    # Sparkle in the shell's finish.
    for k in range(10):
        a = k * 2.39996
        r = KICK_R - 1.8
        s.fill(ellipse(c[0] + math.cos(a) * r, c[1] + math.sin(a) * r, 0.6, 0.6, 6), "#ffd1d6", 0.8)
    # Lugs.
    for k in range(8):
        a = math.radians(k * 45 + 22.5)
        p = (c[0] + math.cos(a) * (KICK_R - 1.5), c[1] + math.sin(a) * (KICK_R - 1.5))
        s.blob(ellipse(p[0], p[1], 1.6, 1.6, 8), CHROME, shade=None, light=None, ink=0.8)
    s.blob(ellipse(c[0], c[1], KICK_R - 3.2, KICK_R - 3.2, 52), CHROME, shade=(1, 1), light=None, ink=1.4)
    draw_kick_head(s, c, KICK_R - 5.0, DRUMHEAD)


def draw_kick_head(s, c, r, colour):
    s.blob(ellipse(c[0], c[1], r, r, 48), colour, shade=(1.8, 1.8), light=(1.2, 1.2), ink=1.4)
    # The band's logo on the front head: a little red star on a yellow disc.
    s.blob(ellipse(c[0], c[1] + 1, 8.5, 8.5, 32), YELLOW, shade=(1, 1), light=None, ink=1.2)
    star = []
    for k in range(10):
        a = math.radians(-90 + k * 36)
        rr = 6.0 if k % 2 == 0 else 2.6
        star.append((c[0] + math.cos(a) * rr, c[1] + 1.3 + math.sin(a) * rr))
    s.blob(star, NOSE, shade=None, light=None, ink=1.0, smooth=False)


def draw_tom(s, cx, top_y, w, bottom_y):
    rx = w / 2
    ry = 4.2
    shell = [(cx - rx, top_y)] + list(reversed(arc(cx, bottom_y, rx, ry, 0, 180, 20))) + [(cx + rx, top_y)]

    def inner():
        for k in range(6):
            s.fill(ellipse(cx - rx + 3 + k * (w - 6) / 5.0, top_y + 6 + (k % 2) * 7, 0.6, 0.6, 6), "#ffd1d6", 0.8)
        for k in range(3):
            lx = cx - rx * 0.62 + k * rx * 0.62
            s.blob(rrect(lx - 1.3, top_y + 3, 2.6, 7, 1), CHROME, shade=None, light=None, ink=0.8)

    s.blob(shell, KICK, shade=(2.2, 2.0), light=(1.4, 1.4), inner=inner, smooth=False)
    s.blob(ellipse(cx, top_y, rx + 0.8, ry + 0.6, 36), CHROME, shade=None, light=None, ink=1.5)
    s.blob(ellipse(cx, top_y, rx - 1.2, ry - 1.0, 36), DRUMHEAD, shade=(0, 1.0), light=None, ink=1.0)


def draw_tom_l(s):
    draw_tom(s, 265.0, 209.9, 28.0, 224.8)


def draw_tom_r(s):
    draw_tom(s, 304.5, 210.9, 31.0, 226.0)


CYMBAL_C = (283.5, 193.0)


def draw_cymbal(s, tilt):
    c = CYMBAL_C
    s.tube([(c[0], c[1] + 1), (c[0], 203.8)], 2.6, CHROME, gloss=0.5, ink=1.2)
    plate = ellipse(c[0], c[1], 21.5, 4.4, 48, tilt)

    def inner():
        for r in (15, 9):
            s.stroke(ellipse(c[0], c[1] + 0.3, r, r * 0.2, 40, tilt), "#b0831f", 0.8, closed=True, opacity=0.8)

    s.blob(plate, BRASS, shade=(0, 1.4), light=(0, 0.9), ink=1.8, inner=inner)
    bell = [rotate(p, c, tilt) for p in arc(c[0], c[1] - 0.6, 4.2, 3.0, 180, 360, 12)]
    s.blob(bell, "#e8bd55", shade=None, light=None, ink=1.4)
    s.fill([rotate(p, c, tilt) for p in ellipse(c[0] - 9, c[1] - 1.2, 5, 1.0, 16)], "#fff3c4", 0.85)
    s.blob(ellipse(c[0], c[1] - 3.8, 1.4, 1.1, 10), CHROME, shade=None, light=None, ink=0.9)


def draw_kick_boom(s):
    c = KICK_C
    draw_kick_head(s, c, KICK_R - 4.0, "#fff8ea")
    # Motion rings round the struck head, kept inside the layer's rectangle.
    for a0, a1 in ((-20, 20), (160, 200), (32, 58), (122, 148), (212, 238), (302, 328)):
        pts = arc(c[0], c[1], 21.9, 21.9, a0, a1, 8)
        s.stroke(pts, "#fffbef", 2.6, opacity=0.9)
        s.stroke(pts, INK, 1.1)


def draw_flash(s):
    c = (305.5, 206.5)
    star = []
    for k in range(16):
        a = math.radians(k * 22.5)
        r = 1.0 if k % 2 == 0 else 0.42
        star.append((c[0] + math.cos(a) * 10.6 * r, c[1] + math.sin(a) * 5.0 * r))
    s.blob(star, "#ffd84a", shade=None, light=None, ink=1.1, smooth=False)
    s.fill(ellipse(c[0], c[1], 4.4, 2.2, 16), "#fffbe0")


def draw_ripples(s):
    c = (282.5, 267.0)
    # Only on the bouncy floor: between the front towers, behind the front wall.
    clip = [(150, 233), (415, 233), (440, 262), (440, 276), (125, 276), (125, 262)]
    s.begin_clip(clip, smooth=False)
    for rx, ry, w in ((178, 31, 2.6), (130, 22, 2.4), (84, 14, 2.2)):
        ring = ellipse(c[0], c[1], rx, ry, 72)
        s.stroke(translate(ring, 0.8, 1.4), "#1d2a55", w, closed=True, opacity=0.35)
        s.stroke(ring, "#e4f3ff", w, closed=True, opacity=0.85)
    s.end()


def draw_sweat(s):
    c = HEAD_C
    drops = [(-44, -18, -30, 1.0), (-55, 4, -60, 0.85), (-38, -33, -10, 0.75), (44, -20, 30, 1.0), (56, 2, 60, 0.85), (40, -34, 12, 0.75),
             (-62, 22, -80, 0.6), (63, 22, 80, 0.6)]
    for dx, dy, ang, sc in drops:
        x, y = c[0] + dx * 0.9, c[1] + dy * 0.9
        r = 4.0 * sc
        drop = [(x, y - r * 2.2)] + arc(x, y, r, r * 1.05, -30, 210, 12)
        drop = [rotate(p, (x, y), ang) for p in drop]
        s.blob(drop, "#bfe3f7", shade=(0.8, 0.8), light=None, ink=1.2)
        s.fill(ellipse(x - r * 0.35, y - r * 0.2, r * 0.25, r * 0.4, 8), "#ffffff")
        # Motion streaks behind each drop.
        back = rotate((x, y - r * 3.6), (x, y), ang)
        back2 = rotate((x, y - r * 5.5), (x, y), ang)
        s.stroke([back, back2], INK, 1.0, opacity=0.55)


def draw_puff(s):
    """Air escaping round the blower: soft cloud puffs and a few swooshes."""
    clouds = (
        # centre, size: rising from the top vent
        ((24, 281), 1.0), ((44, 276), 0.8), ((10, 272), 0.62),
        # along the floor by the feet
        ((80, 394), 0.9), ((85, 378), 0.6), ((64, 404), 0.62), ((-2, 398), 0.8),
        # by the hose cuff
        ((84, 340), 0.55),
    )
    for (cx, cy), k in clouds:
        lobes = ((-5.5, 1.5, 6.0), (0, -2.5, 7.5), (6, 1, 6.2), (1, 3.5, 6.5))
        for dx, dy, r in lobes:
            x, y, rr = cx + dx * k, cy + dy * k, r * k
            g = s.radial([(0, "#ffffff", 0.96), (0.55, "#fbf8ff", 0.85), (0.8, "#e9e2f4", 0.45), (1, "#e9e2f4", 0)], x - rr * 0.25, y - rr * 0.25,
                         rr * 1.15)
            s.fill(ellipse(x, y, rr * 1.15, rr * 1.15, 24), g)
        s.stroke(arc(cx - 1.5 * k, cy - 1.5 * k, 4.5 * k, 4 * k, 195, 265, 8), "#ffffff", 1.2, opacity=0.95)
    for pts in (((14, 288), (8, 280), (9, 268)), ((36, 287), (36, 280), (40, 270)), ((58, 401), (70, 399), (78, 404)),
                ((74, 342), (80, 336), (90, 336))):
        s.stroke(catmull(list(pts)), "#ffffff", 1.5, opacity=0.85)


def draw_lamp_lit(s):
    c = pt("lampCentre")
    glow = s.radial([(0, "#fff3b0", 0.95), (0.22, "#ffb347", 0.75), (0.55, "#ff7a3d", 0.28), (1, "#ff5a3d", 0)], c[0], c[1], 39)
    s.fill(ellipse(c[0], c[1], 39, 39, 48), glow)
    draw_lamp_housing(s)
    s.blob(ellipse(c[0], c[1], 6.6, 6.6, 32), LAMP_ON, shade=(1.0, 1.0), light=None, ink=1.2)
    s.fill(ellipse(c[0] - 0.5, c[1] - 0.6, 3.6, 3.6, 16), "#ffd27a", 0.9)
    s.fill(ellipse(c[0] - 2.2, c[1] - 2.4, 1.8, 1.2, 12, -35), "#ffffff", 0.9)
    for k in range(8):
        a = math.radians(k * 45 + 10)
        s.stroke([(c[0] + math.cos(a) * 13, c[1] + math.sin(a) * 13), (c[0] + math.cos(a) * 18, c[1] + math.sin(a) * 18)], "#fff1b8", 1.6,
                 opacity=0.85)


def draw_needle(s):
    c = pt("dialCentre")
    ang = L["dialAngle"][0]
    tip = rotate((c[0], c[1] - 15.0), c, ang)
    tail = rotate((c[0], c[1] + 4.5), c, ang)
    left = rotate((c[0] - 1.7, c[1]), c, ang)
    right = rotate((c[0] + 1.7, c[1]), c, ang)
    needle = [tip, right, tail, left]
    s.blob(needle, "#c9302c", shade=None, light=None, ink=1.0, smooth=False)
    s.blob(ellipse(c[0], c[1], 3.2, 3.2, 16), "#3b403a", shade=(0.7, 0.7), light=None, ink=1.1)
    s.fill(ellipse(c[0] - 1, c[1] - 1, 0.9, 0.9, 8), "#ffffff", 0.8)


def draw_logo(s):
    x, y, w, h = L["logo"]
    c = (x + w / 2, y + h / 2)
    s.blob(ellipse(c[0], c[1], 19.6, 19.6, 56), "#ff7a3d", shade=(2, 2), light=(1.4, 1.4))
    s.stroke(ellipse(c[0], c[1], 17, 17, 56), "#ffd7b8", 1.0, closed=True, opacity=0.8, dash="2 2")
    # The marshmallow: a soft rounded cylinder.
    mm = catmull([(c[0] - 9, c[1] - 8), (c[0], c[1] - 10.5), (c[0] + 9, c[1] - 8), (c[0] + 10, c[1] + 2), (c[0] + 9, c[1] + 10),
                  (c[0], c[1] + 11.5), (c[0] - 9, c[1] + 10), (c[0] - 10, c[1] + 2)], closed=True, per=6)
    s.blob(mm, "#fbf1dc", shade=(1.8, 1.6), light=None, ink=1.8)
    s.stroke(arc(c[0], c[1] - 7.6, 9, 2.6, 10, 170, 12), INK, 1.0)
    s.fill(ellipse(c[0] - 3.4, c[1] + 0.5, 1.0, 1.4, 10), INK)
    s.fill(ellipse(c[0] + 3.4, c[1] + 0.5, 1.0, 1.4, 10), INK)
    s.stroke(arc(c[0], c[1] + 3.5, 3.6, 2.6, 20, 160, 10), INK, 1.1)
    s.fill(ellipse(c[0] - 6.2, c[1] + 4, 1.6, 1.1, 10), "#f6a08f", 0.8)
    s.fill(ellipse(c[0] + 6.2, c[1] + 4, 1.6, 1.1, 10), "#f6a08f", 0.8)


# ------------------------------------------------------------------ the layers


def room_layer(value):
    name = ROOM_NAMES[value]
    s = Svg(name, L["room"])
    draw_wall_and_floor(s)
    draw_plant(s)
    draw_vignette(s)
    draw_socket(s)
    draw_castle(s, deflation(value))
    draw_blower(s)
    draw_hose(s, bulge=False)
    return s


def layer(name, rect_key, fn):
    s = Svg(name, L[rect_key])
    fn(s)
    return s


def clipped_variant(name, rect_key, strain, **kw):
    """An overlay drawn by changing the 35 head, cut to its own rectangle."""
    s = Svg(name, L[rect_key])
    x, y, w, h = L[rect_key]
    s.begin_clip([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], smooth=False)
    draw_head(s, strain, **kw)
    s.end()
    return s


def all_layers():
    out = []
    for v in STATES:
        out.append(room_layer(v))
    for v in LIP_STATES:
        out.append(layer("lip%d" % v, "lip%d" % v, lambda s, v=v: draw_lip(s, v)))
    out.append(layer("ripples", "ripples", draw_ripples))
    out.append(layer("micL", "micL", lambda s: draw_mic(s, -1)))
    out.append(layer("micR", "micR", lambda s: draw_mic(s, +1)))
    out.append(layer("micShakeL", "micShakeL", lambda s: draw_mic_shake(s, -1)))
    out.append(layer("micShakeR", "micShakeR", lambda s: draw_mic_shake(s, +1)))
    out.append(layer("kickLeg", "kickLeg", draw_kick_leg))
    out.append(layer("body", "body", draw_body))
    for v in STATES:
        out.append(layer("head%d" % v, "head", lambda s, v=v: draw_head(s, v / 100.0)))
    out.append(clipped_variant("blink", "blink", 0.35, eyes="closed"))
    out.append(clipped_variant("wince", "wince", 0.35, eyes="wince",
                               mouth={"mouth_open": 5.5, "mouth_w": 21, "mouth_curve": -1.5, "teeth": True, "tongue": False}))
    out.append(layer("sweat", "sweat", draw_sweat))
    for pose in ("armsHit", "armsTomUp", "armsTomMid", "armsCymbalHit", "armsCymbalMid", "armsSilence"):
        out.append(layer(pose, "arms", lambda s, p=pose: draw_arms(s, p)))
    out.append(layer("kit", "kit", draw_kit))
    out.append(layer("tomL", "tomL", draw_tom_l))
    out.append(layer("tomR", "tomR", draw_tom_r))
    out.append(layer("cymbal", "cymbalArea", lambda s: draw_cymbal(s, 0.0)))
    out.append(layer("cymbalL", "cymbalArea", lambda s: draw_cymbal(s, -12.0)))
    out.append(layer("cymbalR", "cymbalArea", lambda s: draw_cymbal(s, 12.0)))
    out.append(layer("kickBoom", "kickBoom", draw_kick_boom))
    out.append(layer("flash", "flash", draw_flash))
    out.append(layer("hose", "hose", lambda s: draw_hose(s, bulge=True)))
    out.append(layer("puff", "puff", draw_puff))
    out.append(layer("lampLit", "lampLit", draw_lamp_lit))
    out.append(layer("dial", "dial", draw_dial_face))
    out.append(layer("dialNeedle", "dialNeedle", draw_needle))
    out.append(layer("logo", "logo", draw_logo))
    return out


def write_layout(path):
    doc = {"design": {"width": 560, "height": 420}, "layout": {k: v for k, v in LAYOUT}}
    text = "{\n  \"design\": { \"width\": 560, \"height\": 420 },\n  \"layout\": {\n"
    text += ",\n".join("    %s: [%s]" % (json.dumps(k), ", ".join(json.dumps(x) for x in v)) for k, v in LAYOUT)
    text += "\n  }\n}\n"
    assert json.loads(text) == doc
    with open(path, "w") as f:
        f.write(text)


def main():
    svg_dir = os.path.join(HERE, "svg")
    os.makedirs(svg_dir, exist_ok=True)
    layers = all_layers()
    names = [l.name for l in layers]
    assert len(names) == 45 and len(set(names)) == 45, names
    for old in os.listdir(svg_dir):
        if old.endswith(".svg") and old[:-4] not in names:
            os.remove(os.path.join(svg_dir, old))
    for l in layers:
        with open(os.path.join(svg_dir, l.name + ".svg"), "w") as f:
            f.write(l.svg())
    write_layout(os.path.join(HERE, "layout", "art.json"))
    print("wrote %d SVGs and art/layout/art.json" % len(layers))


if __name__ == "__main__":
    main()
