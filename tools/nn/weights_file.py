"""The weights file the engine reads (src/eval/network_weights.cpp), little-endian:
  8 bytes  magic "VOSTRLNN"
  uint32   format version (2)
  uint32   features, hidden, rows, window cells, QR, pool downshift, QW, QO, pool shift
  int32    score scale K (engine score = value * K / (QA * QO))
  int16    rows [rows][features], bias [features], w1 [2][hidden][features]
  int32    b1 [2][hidden]
  int16    w2 [2][hidden]
  int32    b2 [2]
  uint32   CRC-32 (zlib's) of everything before it."""
import struct
import zlib

import numpy as np

import model
import patterns

MAGIC = b"VOSTRLNN"
VERSION = 2


def write(path, q, scale):
    header = MAGIC + struct.pack("<10I", VERSION, model.FEATURES, model.HIDDEN, model.ROW_COUNT, patterns.CELLS,
                                 model.QR, model.POOL_DOWNSHIFT, model.QW, model.QO, model.POOL_SHIFT) + struct.pack("<i", int(scale))
    body = b"".join(np.ascontiguousarray(q[name]).astype(dtype).tobytes()
                    for name, dtype in (("rows", "<i2"), ("bias", "<i2"), ("w1", "<i2"), ("b1", "<i4"),
                                        ("w2", "<i2"), ("b2", "<i4")))
    content = header + body
    with open(path, "wb") as f:
        f.write(content + struct.pack("<I", zlib.crc32(content)))


def read(path):
    with open(path, "rb") as f:
        content = f.read()
    if zlib.crc32(content[:-4]) != struct.unpack("<I", content[-4:])[0] or content[:8] != MAGIC:
        raise ValueError(f"{path}: not an intact weights file")
    fields = struct.unpack("<10I", content[8:48])
    scale = struct.unpack("<i", content[48:52])[0]
    _, f, h, rows = fields[:4]
    off = 52
    q = {}
    for name, dtype, shape in (("rows", "<i2", (rows, f)), ("bias", "<i2", (f,)), ("w1", "<i2", (2, h, f)),
                               ("b1", "<i4", (2, h)), ("w2", "<i2", (2, h)), ("b2", "<i4", (2,))):
        count = int(np.prod(shape))
        size = np.dtype(dtype).itemsize * count
        q[name] = np.frombuffer(content, dtype=dtype, count=count, offset=off).reshape(shape)
        off += size
    return q, scale
