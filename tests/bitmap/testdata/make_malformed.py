#!/usr/bin/env python3
"""Writes the malformed BMP files the reader tests refuse. Each file breaks one rule of the format."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "malformed")


def bmp(width=4, height=4, bits=24, compression=0, colors_used=0, info_size=40, offset=None,
        pixels=None, table=b"", magic=b"BM", size=None):
    row = ((width * bits + 31) // 32) * 4 if width > 0 and bits > 0 else 0
    if pixels is None:
        pixels = bytes(row * abs(height)) if abs(height) < 4096 else b""
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       colors_used, 0)
    info += bytes(max(0, info_size - 40))
    if offset is None:
        offset = 14 + len(info) + len(table)
    body = info + table + pixels
    header = magic + struct.pack("<IHHI", size if size is not None else 14 + len(body), 0, 0, offset)
    return header + body


FILES = {
    "not_bm.bmp": bmp(magic=b"XM"),
    "shorter_than_file_header.bmp": b"BM\x10\x00\x00",
    "ends_in_info_header.bmp": bmp()[:30],
    "unknown_info_size.bmp": bmp(info_size=1000)[:60],
    "zero_width.bmp": bmp(width=0),
    "negative_width.bmp": bmp(width=-4),
    "zero_height.bmp": bmp(height=0),
    "absurd_dimensions.bmp": bmp(width=100000, height=100000, pixels=bytes(64)),
    "most_negative_height.bmp": bmp(height=-2**31, pixels=bytes(64)),
    "too_many_pixels.bmp": bmp(width=60000, height=60000, bits=1, pixels=bytes(64)),
    "depth_7.bmp": bmp(bits=7),
    "rle8.bmp": bmp(bits=8, compression=1, table=bytes(1024)),
    "truncated_pixels.bmp": bmp()[:54 + 20],
    "large_picture_tiny_file.bmp": bmp(width=4000, height=3000, pixels=bytes(64)),
    "truncated_table.bmp": bmp(bits=8, table=bytes(1024))[:54 + 500],
    "colors_used_beyond_depth.bmp": bmp(bits=8, colors_used=100000, table=bytes(1024)),
    "pixel_offset_past_end.bmp": bmp(offset=0x7FFFFFF0),
    "pixel_offset_in_headers.bmp": bmp(offset=20),
    "bitfields_on_24_bits.bmp": bmp(compression=3),
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
