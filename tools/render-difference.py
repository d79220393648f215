#!/usr/bin/env python3
"""How far two renders of the same input are apart, for checking that an engine change keeps the
sound: raw 32-bit float files (little-endian, interleaved, as wump-engine-render writes them) or
32-bit float WAV files.

    tools/render-difference.py REFERENCE OTHER [REFERENCE OTHER ...]

Prints, per pair: the samples that differ, the largest difference in units of the last place of
the reference sample, and the difference's level against the programme (the reference): peak to
peak and RMS to RMS, in dB. Identical files print "identical". Exit status 1 if a pair differs in
length or cannot be read.
"""
import math
import struct
import sys


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] == b"RIFF" and data[8:12] == b"WAVE":
        pos = 12
        while pos + 8 <= len(data):
            tag, size = data[pos : pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
            if tag == b"fmt ":
                fmt = struct.unpack_from("<HHIIHH", data, pos + 8)
                if fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:  # float, or extensible (float from us)
                    raise ValueError(path + ": not a 32-bit float WAV file")
            if tag == b"data":
                data = data[pos + 8 : pos + 8 + size]
                break
            pos += 8 + size + (size & 1)
        else:
            raise ValueError(path + ": no data chunk")
    if len(data) % 4:
        raise ValueError(path + ": not whole 32-bit samples")
    return struct.unpack("<%df" % (len(data) // 4), data)


def ulp(x):
    # The spacing of floats at x (subnormal spacing near zero).
    e = math.frexp(abs(x))[1] if x else -125
    return math.ldexp(1.0, max(e, -125) - 24)


def db(ratio):
    return "-inf" if ratio == 0 else "%.1f" % (20 * math.log10(ratio))


def compare(reference_path, other_path):
    a, b = samples(reference_path), samples(other_path)
    if len(a) != len(b):
        print("%s: %d samples, %s: %d" % (reference_path, len(a), other_path, len(b)))
        return False
    differing, worst_ulps, peak, peak_diff, power, power_diff = 0, 0.0, 0.0, 0.0, 0.0, 0.0
    for x, y in zip(a, b):
        d = y - x
        peak, power = max(peak, abs(x)), power + x * x
        if d != 0 or (x != x) != (y != y):
            differing += 1
            worst_ulps = max(worst_ulps, abs(d) / ulp(x))
            peak_diff, power_diff = max(peak_diff, abs(d)), power_diff + d * d
    name = "%s vs %s" % (reference_path, other_path)
    if differing == 0:
        print("%s: identical (%d samples)" % (name, len(a)))
    else:
        print(
            "%s: %d of %d samples differ, by at most %.3g ulp; difference %s dB (peak), %s dB (RMS)"
            % (name, differing, len(a), worst_ulps, db(peak_diff / peak if peak else 0),
               db(math.sqrt(power_diff / power) if power else 0))
        )
    return True


def main(argv):
    if len(argv) < 2 or len(argv) % 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ok = True
    for i in range(0, len(argv), 2):
        try:
            ok = compare(argv[i], argv[i + 1]) and ok
        except (OSError, ValueError) as e:
            print(e, file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
