#!/usr/bin/env bash
# Regenerates the handheld program's pictures and icons from their SVG sources in
# device/resources/art:
#   picture-<id>.svg -> device/resources/bitmaps/<id>.bmp  (8-bit palette BMP, bottom-up,
#                                                            uncompressed, BITMAPINFOHEADER)
#   icon-<id>.svg    -> device/resources/icons/<id>.ico    (16 and 32 px; the application
#                                                            icon also 24, 48, 64, 96, 256 px)
#   icon-140.svg     -> device/resources/icons/heronway.png and heronway-48.png (desktop entry)
#                       and icons/128.ico (the application's icon group, same image as 140)
#                    -> dist/icons/heronway-<size>.png, the installed hicolor icons at 16, 32,
#                       48, 64, 128 and 256 px (16 from icon-140-16.svg)
# The output is byte-for-byte the same on every run: no timestamps or other metadata.
#
# Usage: scripts/make-artwork.sh           regenerate everything, then check it
#        scripts/make-artwork.sh --check   only check the committed files
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Only regenerating the artwork needs these; the build uses the committed files.
"$root/scripts/install-deps.sh" librsvg2-bin imagemagick
art=$root/device/resources/art
bitmaps=$root/device/resources/bitmaps
icons=$root/device/resources/icons

# Pictures: id, width, height.
pictures=(
  "141 210 225"
  "150 225 236"
  "152 203 236"
  "153 203 236"
  "154 240 268"
  "155 240 268"
)
small_icons=(144 145 146 147 148 149)

# Black 8-point text must stay legible over every pixel of a picture: no pixel may be
# darker than this relative luminance (0.6 keeps black text at a contrast of 13:1 or more).
min_luminance=0.6

export LC_ALL=C MAGICK_THREAD_LIMIT=1
# ImageMagick would otherwise stamp file dates into PNG chunks.
im() { convert "$@"; }
im_png_flags=(+set date:create +set date:modify -strip -define png:exclude-chunks=date,time)

# Rewrites an ImageMagick palette BMP as the canonical form the resources use: 8 bits per
# pixel whatever the palette size, a full 256-entry palette (unused entries white), bottom-up
# rows, no compression, a 40-byte BITMAPINFOHEADER and no resolution. Checks size and
# legibility on the way.
normalise_bmp() {
  python3 - "$@" <<'PY'
import struct, sys
src, dst, want_w, want_h, min_lum = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
data = open(src, "rb").read()
if data[:2] != b"BM":
    sys.exit(f"{src}: not a BMP")
off_bits, = struct.unpack_from("<I", data, 10)
(hdr_size, width, height, planes, bpp, compression, _, _, _, clr_used, _) = \
    struct.unpack_from("<IiiHHIIiiII", data, 14)
if compression != 0 or bpp not in (1, 4, 8) or height <= 0:
    sys.exit(f"{src}: expected an uncompressed bottom-up palette image, got bpp={bpp} "
             f"compression={compression} height={height}")
if (width, height) != (want_w, want_h):
    sys.exit(f"{src}: size {width}x{height}, expected {want_w}x{want_h}")
colours = clr_used or (1 << bpp)
palette = [data[14 + hdr_size + 4 * i: 14 + hdr_size + 4 * i + 3] for i in range(colours)]
stride_in = ((width * bpp + 31) // 32) * 4
indices = []  # bottom row first, as stored
for row in range(height):
    line = data[off_bits + row * stride_in: off_bits + (row + 1) * stride_in]
    per_byte = 8 // bpp
    mask = (1 << bpp) - 1
    row_indices = []
    for x in range(width):
        byte = line[x // per_byte]
        shift = 8 - bpp * (x % per_byte + 1)
        row_indices.append((byte >> shift) & mask)
    indices.append(bytes(row_indices))

def luminance(bgr):
    def lin(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    b, g, r = bgr
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)

used = set(b for row in indices for b in row)
darkest = min(luminance(palette[i]) for i in used)
if darkest < min_lum:
    sys.exit(f"{src}: darkest pixel has luminance {darkest:.3f}, below {min_lum}")

# Entries no pixel uses are white, so that no entry of the palette is dark.
palette = [p if i in used else b"\xff\xff\xff" for i, p in enumerate(palette)]
palette += [b"\xff\xff\xff"] * (256 - colours)

stride_out = (width + 3) & ~3
pixels = b"".join(row + bytes(stride_out - width) for row in indices)
pal = b"".join(bytes(p) + b"\0" for p in palette)
off = 14 + 40 + 1024
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 0, 0, 256, 0)
head = b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off)
open(dst, "wb").write(head + info + pal + pixels)
PY
}

check() {
  python3 - "$bitmaps" "$icons" "$min_luminance" "${pictures[@]}" <<'PY'
import struct, sys, os
bitmaps, icons, min_lum = sys.argv[1], sys.argv[2], float(sys.argv[3])
ok = True
def fail(msg):
    global ok
    ok = False
    print("FAIL", msg)
def lum(b, g, r):
    f = lambda c: c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b)
for entry in sys.argv[4:]:
    pid, w, h = entry.split()
    path = os.path.join(bitmaps, pid + ".bmp")
    d = open(path, "rb").read()
    off, = struct.unpack_from("<I", d, 10)
    hs, bw, bh, planes, bpp, comp, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", d, 14)
    stride = (bw + 3) & ~3
    idx = set()
    for row in range(bh):
        idx.update(d[off + row * stride: off + row * stride + bw])
    pal = [d[54 + 4 * i: 57 + 4 * i] for i in range(256)]
    darkest = min(lum(*pal[i]) for i in idx)
    darkest_entry = min(lum(*p) for p in pal)
    print(f"{pid}.bmp  {bw}x{bh}  {bpp} bpp  header {hs}  compression {comp}  palette {used}"
          f"  colours used {len(idx)}  {len(d)} bytes  darkest luminance {darkest:.3f}"
          f"  (black text contrast {(darkest + 0.05) / 0.05:.1f}:1)")
    if (bw, bh) != (int(w), int(h)) or bpp != 8 or hs != 40 or comp != 0 or planes != 1 \
            or used != 256 or len(d) != off + stride * bh or darkest_entry < min_lum:
        fail(f"{path}")
for name in sorted(os.listdir(icons)):
    path = os.path.join(icons, name)
    d = open(path, "rb").read()
    if name.endswith(".png"):
        w, h = struct.unpack(">II", d[16:24])
        print(f"{name}  {w}x{h} PNG  {len(d)} bytes")
        continue
    reserved, kind, count = struct.unpack_from("<HHH", d, 0)
    sizes = []
    for i in range(count):
        w, h, _, _, _, bpp, size, off = struct.unpack_from("<BBBBHHII", d, 6 + 16 * i)
        body = d[off: off + size]
        fmt = "png" if body[:4] == b"\x89PNG" else f"{struct.unpack_from('<H', body, 14)[0]}bpp"
        sizes.append(f"{w or 256}({fmt})")
    print(f"{name}  {' '.join(sizes)}  {len(d)} bytes")
    if kind != 1 or not any(s.startswith("16(") for s in sizes):
        fail(path)
sys.exit(0 if ok else 1)
PY
}

if [ "${1:-}" = "--check" ]; then
  check
  exit
fi

command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$bitmaps" "$icons"

for entry in "${pictures[@]}"; do
  read -r id w h <<<"$entry"
  rsvg-convert -w "$w" -h "$h" "$art/picture-$id.svg" -o "$tmp/$id.png"
  # No dithering: the tints are gentle enough for 256 colours, and dither speckle is
  # noisier behind small text than the faint banding it would hide.
  im "$tmp/$id.png" -alpha off -dither None -treedepth 8 -colors 256 -type Palette -compress None \
     +set date:create +set date:modify -strip "BMP3:$tmp/$id.bmp"
  normalise_bmp "$tmp/$id.bmp" "$bitmaps/$id.bmp" "$w" "$h" "$min_luminance"
done

# Renders one SVG at a square size to a stripped 32-bit PNG.
render_png() { # svg size out
  rsvg-convert -w "$2" -h "$2" "$1" -o "$tmp/raw.png"
  im "$tmp/raw.png" "${im_png_flags[@]}" "PNG32:$3"
}

for id in "${small_icons[@]}"; do
  render_png "$art/icon-$id.svg" 16 "$tmp/$id-16.png"
  render_png "$art/icon-$id.svg" 32 "$tmp/$id-32.png"
  im "$tmp/$id-16.png" "$tmp/$id-32.png" "${im_png_flags[@]}" "ICO:$icons/$id.ico"
done

# The application icon: a pixel-drawn variant at 16, the full drawing at the other sizes.
render_png "$art/icon-140-16.svg" 16 "$tmp/140-16.png"
for size in 24 32 48 64 96 128 256; do
  render_png "$art/icon-140.svg" "$size" "$tmp/140-$size.png"
done
im "$tmp"/140-{16,24,32,48,64,96,256}.png "${im_png_flags[@]}" "ICO:$icons/140.ico"
cp "$icons/140.ico" "$icons/128.ico"
cp "$tmp/140-256.png" "$icons/heronway.png"
cp "$tmp/140-48.png" "$icons/heronway-48.png"
mkdir -p "$root/dist/icons"
for size in 16 32 48 64 128 256; do
  cp "$tmp/140-$size.png" "$root/dist/icons/heronway-$size.png"
done

check
