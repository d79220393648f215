"""Drawing primitives shared by every layer: inked, cel-shaded shapes in SVG.

Everything is drawn in design units (the 560 x 420 face). A layer's SVG uses
its layout rectangle as the viewBox, so a shape placed in design coordinates
registers with every other layer without any bookkeeping.
"""

import math

INK = "#2a201b"
SILHOUETTE = 2.2
DETAIL = 1.2

# Cel shading: one shade toward the lower right, one highlight toward the
# upper left, both as translucent washes so that every local colour gets a
# consistent, warm shade without a hand-picked table per colour.
SHADE = "#4a1f3a"
SHADE_ALPHA = 0.30
LIGHT = "#fffbef"
LIGHT_ALPHA = 0.55


def lerp(a, b, t):
    return a + (b - a) * t


def smoothstep(e0, e1, x):
    if e1 == e0:
        return 1.0 if x >= e1 else 0.0
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def mix_colour(c0, c1, t):
    a = [int(c0[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % int(round(lerp(a[i], b[i], t))) for i in range(3))


def fmt(v):
    # A tenth of a design unit is a third of a pixel at 3x: finer adds only bytes.
    s = "%.1f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ---------------------------------------------------------------- geometry


def rotate(p, c, deg):
    a = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a))


def translate(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def ellipse(cx, cy, rx, ry, n=48, rot=0.0, start=0.0):
    pts = []
    for i in range(n):
        a = start + 2 * math.pi * i / n
        p = (cx + rx * math.cos(a), cy + ry * math.sin(a))
        pts.append(rotate(p, (cx, cy), rot) if rot else p)
    return pts


def arc(cx, cy, rx, ry, a0, a1, n=24, rot=0.0):
    pts = []
    for i in range(n + 1):
        a = math.radians(lerp(a0, a1, i / n))
        p = (cx + rx * math.cos(a), cy + ry * math.sin(a))
        pts.append(rotate(p, (cx, cy), rot) if rot else p)
    return pts


def rrect(x, y, w, h, r, n=6):
    r = min(r, w / 2, h / 2)
    pts = []
    for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0), (x + r, y + h - r, 90), (x + r, y + r, 180)):
        for i in range(n + 1):
            a = math.radians(a0 + 90 * i / n)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def catmull(ctrl, closed=False, per=8):
    """Samples a Catmull-Rom spline through the control points."""
    pts = []
    n = len(ctrl)
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = ctrl[(i - 1) % n] if closed else ctrl[max(i - 1, 0)]
        p1 = ctrl[i]
        p2 = ctrl[(i + 1) % n] if closed else ctrl[i + 1]
        p3 = ctrl[(i + 2) % n] if closed else ctrl[min(i + 2, n - 1)]
        for k in range(per):
            t = k / per
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2 + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2 + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            pts.append((x, y))
    if not closed:
        pts.append(ctrl[-1])
    return pts


def bezier(p0, p1, p2, p3, n=24):
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def resample(pts, step, closed=False):
    """Points spaced evenly along a polyline (used before wobbling)."""
    src = pts + [pts[0]] if closed else pts
    out = [src[0]]
    carry = 0.0
    for a, b in zip(src, src[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if seg == 0:
            continue
        d = step - carry
        while d <= seg:
            t = d / seg
            out.append((lerp(a[0], b[0], t), lerp(a[1], b[1], t)))
            d += step
        carry = seg - (d - step)
    if not closed and out[-1] != src[-1]:
        out.append(src[-1])
    if closed and len(out) > 1 and math.hypot(out[-1][0] - out[0][0], out[-1][1] - out[0][1]) < step * 0.5:
        out.pop()
    return out


def length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def normals(pts, closed=False):
    n = len(pts)
    out = []
    for i in range(n):
        a = pts[(i - 1) % n] if closed or i > 0 else pts[i]
        b = pts[(i + 1) % n] if closed or i < n - 1 else pts[i]
        dx, dy = b[0] - a[0], b[1] - a[1]
        d = math.hypot(dx, dy) or 1.0
        out.append((-dy / d, dx / d))
    return out


def offset(pts, dist, closed=False):
    ns = normals(pts, closed)
    return [(p[0] + n[0] * dist, p[1] + n[1] * dist) for p, n in zip(pts, ns)]


def noise1(s, seed):
    """Smooth deterministic 1-D noise in about [-1, 1]."""
    v = 0.0
    for k, (f, a) in enumerate(((0.21, 0.55), (0.47, 0.3), (1.03, 0.15))):
        ph = (seed * 12.9898 + k * 78.233) % (2 * math.pi)
        v += a * math.sin(s * f + ph + math.sin(s * f * 0.37 + ph * 2.1))
    return v


def wobble(pts, amp=0.35, closed=False, seed=None, step=2.6):
    """A hand-drawn tremor: each point moves along its normal by smooth noise."""
    if seed is None:
        # The tremor follows from the line itself, so the same shape wobbles the
        # same way in every layer that draws it (an overlay matches its base).
        seed = ((round(pts[0][0] * 10) * 31 + round(pts[0][1] * 10) * 17 + len(pts) * 7) % 997) * 0.731
    if len(pts) < 2:
        return pts
    dense = resample(pts, step, closed)
    if len(dense) < 3:
        return dense
    ns = normals(dense, closed)
    out = []
    s = 0.0
    for i, (p, n) in enumerate(zip(dense, ns)):
        if i:
            s += math.hypot(p[0] - dense[i - 1][0], p[1] - dense[i - 1][1])
        a = amp * noise1(s, seed)
        if not closed:
            # Lines start and end where they are meant to.
            a *= min(1.0, s / 4.0, (length(dense) - s) / 4.0) if len(dense) > 4 else 0.0
        out.append((p[0] + n[0] * a, p[1] + n[1] * a))
    return out


def path_d(pts, closed=True):
    """A smooth path through the points (Catmull-Rom as cubic Beziers)."""
    n = len(pts)
    if n == 0:
        return ""
    if n < 3:
        return "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in pts) + (" Z" if closed else "")
    out = ["M%s %s" % (fmt(pts[0][0]), fmt(pts[0][1]))]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if closed else pts[max(i - 1, 0)]
        p1 = pts[i]
        p2 = pts[(i + 1) % n] if closed else pts[i + 1]
        p3 = pts[(i + 2) % n] if closed else pts[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        out.append("C%s %s %s %s %s %s" % (fmt(c1[0]), fmt(c1[1]), fmt(c2[0]), fmt(c2[1]), fmt(p2[0]), fmt(p2[1])))
    if closed:
        out.append("Z")
    return " ".join(out)


def poly_d(pts, closed=True):
    return "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in pts) + (" Z" if closed else "")


# ---------------------------------------------------------------- tubes


def tube_outline(centre, width, cap_n=8):
    """Closed outline of a round-capped tube along a centre line.

    width is a number or a list with one width per centre point."""
    ws = width if isinstance(width, list) else [width] * len(centre)
    ns = normals(centre)
    left = [(p[0] + n[0] * w / 2, p[1] + n[1] * w / 2) for p, n, w in zip(centre, ns, ws)]
    right = [(p[0] - n[0] * w / 2, p[1] - n[1] * w / 2) for p, n, w in zip(centre, ns, ws)]

    def cap(p, n, w, forward):
        a0 = math.atan2(n[1], n[0])
        pts = []
        for i in range(1, cap_n):
            a = a0 - math.pi * i / cap_n if forward else a0 + math.pi * i / cap_n
            pts.append((p[0] + math.cos(a) * w / 2, p[1] + math.sin(a) * w / 2))
        return pts

    # End cap turns from left to right through the forward direction.
    end = cap(centre[-1], ns[-1], ws[-1], True)
    start = cap(centre[0], (-ns[0][0], -ns[0][1]), ws[0], True)
    return left + end + list(reversed(right)) + start


def point_at(pts, s):
    """Point and unit direction at arc length s along a polyline."""
    acc = 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if seg and acc + seg >= s:
            t = (s - acc) / seg
            return (lerp(a[0], b[0], t), lerp(a[1], b[1], t)), ((b[0] - a[0]) / seg, (b[1] - a[1]) / seg)
        acc += seg
    a, b = pts[-2], pts[-1]
    seg = math.hypot(b[0] - a[0], b[1] - a[1]) or 1
    return b, ((b[0] - a[0]) / seg, (b[1] - a[1]) / seg)


def sub_polyline(pts, s0, s1, step=2.5):
    out = []
    s = s0
    while s < s1:
        out.append(point_at(pts, s)[0])
        s += step
    out.append(point_at(pts, s1)[0])
    return out


# ---------------------------------------------------------------- the document


class Svg:
    """One layer: an SVG whose viewBox is the layer's rectangle in design units."""

    def __init__(self, name, rect):
        self.name = name
        self.rect = rect
        self.defs = []
        self.body = []
        self.ids = 0

    def uid(self, stem):
        self.ids += 1
        return "%s%d" % (stem, self.ids)

    def raw(self, s):
        self.body.append(s)

    def fill(self, pts, colour, opacity=1.0, smooth=True, extra=""):
        d = path_d(pts) if smooth else poly_d(pts)
        op = "" if opacity >= 1 else ' fill-opacity="%s"' % fmt(opacity)
        self.body.append('<path d="%s" fill="%s"%s%s/>' % (d, colour, op, extra))

    def stroke(self, pts, colour=INK, width=DETAIL, closed=False, opacity=1.0, smooth=True, dash=None, cap="round"):
        d = path_d(pts, closed) if smooth else poly_d(pts, closed)
        op = "" if opacity >= 1 else ' stroke-opacity="%s"' % fmt(opacity)
        da = "" if not dash else ' stroke-dasharray="%s"' % dash
        self.body.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"%s%s/>'
                         % (d, colour, fmt(width), cap, op, da))

    def begin_clip(self, pts, smooth=True):
        cid = self.uid("c")
        d = path_d(pts) if smooth else poly_d(pts)
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
        self.body.append('<g clip-path="url(#%s)">' % cid)

    def begin_clip_d(self, d):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, d))
        self.body.append('<g clip-path="url(#%s)">' % cid)

    def begin_group(self, attrs=""):
        self.body.append("<g %s>" % attrs)

    def end(self):
        self.body.append("</g>")

    def blur(self, sd):
        fid = self.uid("b")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%"><feGaussianBlur stdDeviation="%s"/></filter>'
                         % (fid, fmt(sd)))
        return fid

    def shadow(self, cx, cy, rx, ry, opacity=0.28, sd=None):
        """A soft contact shadow on the floor."""
        fid = self.blur(sd if sd is not None else max(ry * 0.45, 0.8))
        self.body.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#1a0f14" fill-opacity="%s" filter="url(#%s)"/>'
                         % (fmt(cx), fmt(cy), fmt(rx), fmt(ry), fmt(opacity), fid))

    def radial(self, stops, cx, cy, r):
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (fmt(o), c, fmt(a)) for o, c, a in stops)
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                         % (gid, fmt(cx), fmt(cy), fmt(r), st))
        return "url(#%s)" % gid

    def linear(self, stops, x1, y1, x2, y2):
        gid = self.uid("g")
        st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (fmt(o), c, fmt(a)) for o, c, a in stops)
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), st))
        return "url(#%s)" % gid

    # ------------------------------------------------------------ cel shapes

    def shade(self, pts, dx=2.5, dy=2.5, alpha=SHADE_ALPHA, smooth=True):
        """The lower-right crescent of a shape: the shape minus itself moved up-left."""
        moved = translate(pts, -dx, -dy)
        d = (path_d(pts) if smooth else poly_d(pts)) + " " + (path_d(moved) if smooth else poly_d(moved))
        self.begin_clip(pts, smooth)
        self.body.append('<path d="%s" fill="%s" fill-opacity="%s" fill-rule="evenodd"/>' % (d, SHADE, fmt(alpha)))
        self.end()

    def light(self, pts, dx=2.0, dy=2.0, alpha=LIGHT_ALPHA, smooth=True):
        """The upper-left rim of a shape: the shape minus itself moved down-right."""
        moved = translate(pts, dx, dy)
        d = (path_d(pts) if smooth else poly_d(pts)) + " " + (path_d(moved) if smooth else poly_d(moved))
        self.begin_clip(pts, smooth)
        self.body.append('<path d="%s" fill="%s" fill-opacity="%s" fill-rule="evenodd"/>' % (d, LIGHT, fmt(alpha)))
        self.end()

    def outline(self, pts, width=SILHOUETTE, closed=True, amp=None, colour=INK):
        if amp is None:
            amp = 0.32 if width >= 2 else 0.18
        line = wobble(pts, amp, closed)
        self.stroke(line, colour, width, closed)
        if closed and width >= 1.5 and len(line) > 6:
            self.weight(line, width, colour)

    def weight(self, line, width, colour):
        """Swells the ink on the side away from the light, as a brush pen does."""
        area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(line, line[1:] + line[:1]))
        sign = -1.0 if area > 0 else 1.0
        ns = normals(line, True)
        n = len(line)
        facing = [sign * (nx + ny) * 0.7071 for nx, ny in ns]
        extra = width * 0.55
        runs = []
        cur = []
        for i in range(n):
            if facing[i] > 0.3:
                f = min(1.0, (facing[i] - 0.3) / 0.4)
                p = line[i]
                cur.append((p[0] + sign * ns[i][0] * extra * 0.5 * f, p[1] + sign * ns[i][1] * extra * 0.5 * f))
            elif cur:
                runs.append(cur)
                cur = []
        if cur:
            if runs and facing[0] > 0.3:
                runs[0] = cur + runs[0]
            else:
                runs.append(cur)
        for r in runs:
            if len(r) >= 3:
                self.stroke(r, colour, width * 0.8)

    def blob(self, pts, colour, shade=(2.5, 2.5), light=(1.6, 1.6), ink=SILHOUETTE, inner=None, smooth=True):
        """Flat colour, one shade, one highlight, ink outline. inner() draws
        details clipped to the shape before the shading goes on."""
        self.fill(pts, colour, smooth=smooth)
        if inner:
            self.begin_clip(pts, smooth)
            inner()
            self.end()
        if shade:
            self.shade(pts, shade[0], shade[1], smooth=smooth)
        if light:
            self.light(pts, light[0], light[1], smooth=smooth)
        if ink:
            self.outline(pts, ink)

    def tube(self, centre, width, colour, bands=None, ink=SILHOUETTE, gloss=1.0, shade=None, light=None):
        """A round-capped inflated tube. bands: list of (s0, s1, colour) by arc length."""
        pts = tube_outline(centre, width)
        w = width if not isinstance(width, list) else sum(width) / len(width)

        def inner():
            for s0, s1, col in bands or []:
                L = length(centre)
                s0, s1 = max(0, s0), min(L, s1)
                if s1 <= s0:
                    continue
                seg = sub_polyline(centre, s0, s1)
                if len(seg) >= 2:
                    # A band that runs to an end covers the rounded cap too.
                    if s1 >= L:
                        p, dr = point_at(centre, L)
                        seg.append((p[0] + dr[0] * w, p[1] + dr[1] * w))
                    if s0 <= 0:
                        p, dr = point_at(centre, 0.001)
                        seg.insert(0, (p[0] - dr[0] * w, p[1] - dr[1] * w))
                    self.stroke(seg, col, w * 1.6, cap="butt", smooth=False)

        sh = shade or (w * 0.16, w * 0.16)
        self.blob(pts, colour, shade=sh, light=light or (w * 0.08, w * 0.08), ink=ink, inner=inner if bands else None)
        if gloss > 0.02:
            L = length(centre)
            if L > w * 0.8:
                hl = offset(sub_polyline(centre, w * 0.35, max(w * 0.4, L - w * 0.45)), w * 0.24)
                # Highlight on the side facing the upper left.
                ns = normals(centre)
                mid = ns[len(ns) // 2]
                if mid[0] + mid[1] > 0:
                    hl = offset(sub_polyline(centre, w * 0.35, max(w * 0.4, L - w * 0.45)), -w * 0.24)
                self.stroke(hl, LIGHT, max(0.8, w * 0.12), opacity=0.8 * gloss)
            else:
                p = centre[0]
                self.fill(ellipse(p[0] - w * 0.18, p[1] - w * 0.18, w * 0.14, w * 0.1, 12, -35), LIGHT, 0.8 * gloss)
        return pts

    def svg(self):
        x, y, w, h = self.rect
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%s" height="%s" viewBox="%s %s %s %s">\n<title>%s</title>\n<defs>\n%s\n</defs>\n%s\n</svg>\n'
                % (fmt(w), fmt(h), fmt(x), fmt(y), fmt(w), fmt(h), self.name, "\n".join(self.defs), "\n".join(self.body)))
