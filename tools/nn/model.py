"""The evaluation network, in floating point for training and in the integer
arithmetic the engine runs (src/eval/network_accumulator.cpp), which this module states
exactly so that the two can be compared.

Per square s: x = sum over the four directions of ROW[pattern(s, d)] + BIAS,
h = clamp(x, 0, 1). The pool P = sum over squares of h minus the same sum on
an empty board (so an empty board pools to zero on any size, and a stone
changes only the squares on its four lines). Then a small head chosen by the
side to move: y = clamp(W1 P / POOL + b1, 0, 1), value = w2 . y + b2, a logit
of the side to move's winning chance; the engine's score is value * scale."""
import numpy as np
import torch
import torch.nn as nn

import patterns

FEATURES = 32  # accumulator width per square
HIDDEN = 32    # head width
POOL = 16      # the pool is divided by this before the head
# Integer scales: row weights, square activations and the pool in units of
# 1/QR (fine, so that a row's rounding repeated over many squares stays
# small); the pool enters the head shifted down to units of 1/QA; head
# activations in [0, QA]; head weights times QW; output weights times QO.
QR = 1024
POOL_DOWNSHIFT = 3
QA = QR >> POOL_DOWNSHIFT
QW = 256
QO = 256
POOL_SHIFT = 12  # log2(QW * POOL)
ROW_LIMIT = 1.9         # |row weights|, so four rows and a bias stay inside int16
HEAD_LIMIT = 1.984375   # |W1| and |w2|, so the integer head stays inside int32 on a 32 x 32 board

ROW_TABLE, ROW_COUNT = patterns.build_row_table()


class Network(nn.Module):
    def __init__(self):
        super().__init__()
        self.rows = nn.EmbeddingBag(ROW_COUNT, FEATURES, mode="sum")
        nn.init.normal_(self.rows.weight, 0.0, 0.05)
        with torch.no_grad():
            self.rows.weight[0].zero_()
        self.bias = nn.Parameter(torch.zeros(FEATURES))
        self.w1 = nn.Parameter(torch.randn(2, HIDDEN, FEATURES) * (1.0 / FEATURES) ** 0.5)
        self.b1 = nn.Parameter(torch.zeros(2, HIDDEN))
        self.w2 = nn.Parameter(torch.randn(2, HIDDEN) * (1.0 / HIDDEN) ** 0.5)
        self.b2 = nn.Parameter(torch.zeros(2))

    def pool(self, rows):
        """rows: long [B, squares, 4] -> [B, FEATURES], before subtracting the empty board."""
        b, squares, directions = rows.shape
        x = self.rows(rows.reshape(b * squares, directions)) + self.bias
        return x.clamp(0.0, 1.0).view(b, squares, -1).sum(dim=1)

    def forward(self, rows, empty_rows, white_to_move):
        """empty_rows: long [1, squares, 4], the same board empty; white_to_move: long [B]."""
        p = (self.pool(rows) - self.pool(empty_rows)) / POOL
        w1 = self.w1[white_to_move]  # [B, HIDDEN, FEATURES]
        y = (torch.bmm(w1, p.unsqueeze(2)).squeeze(2) + self.b1[white_to_move]).clamp(0.0, 1.0)
        return (y * self.w2[white_to_move]).sum(dim=1) + self.b2[white_to_move]

    def clip(self):
        with torch.no_grad():
            self.rows.weight.clamp_(-ROW_LIMIT, ROW_LIMIT)
            self.bias.clamp_(-ROW_LIMIT, ROW_LIMIT)
            self.w1.clamp_(-HEAD_LIMIT, HEAD_LIMIT)
            self.w2.clamp_(-HEAD_LIMIT, HEAD_LIMIT)


def quantise(net):
    """The integer parameters the engine reads, as numpy arrays."""
    r = lambda t, s: np.rint(t.detach().numpy().astype(np.float64) * s)
    return dict(
        rows=r(net.rows.weight, QR).astype(np.int16),
        bias=r(net.bias, QR).astype(np.int16),
        w1=r(net.w1, QW).astype(np.int16),
        b1=r(net.b1, QA).astype(np.int32),
        w2=r(net.w2, QO).astype(np.int16),
        b2=r(net.b2, QA * QO).astype(np.int32),
    )


def integer_pool(q, rows):
    """rows: int [B, squares, 4] -> int64 [B, FEATURES]."""
    x = q["rows"][rows].astype(np.int32).sum(axis=2) + q["bias"].astype(np.int32)
    return np.clip(x, 0, QR).sum(axis=1).astype(np.int64)


def integer_value(q, rows, empty_rows, white_to_move):
    """The engine's arithmetic: value * QA * QO as an integer per position."""
    p = (integer_pool(q, rows) - integer_pool(q, empty_rows)) >> POOL_DOWNSHIFT  # [B, F]
    w1 = q["w1"][white_to_move].astype(np.int64)  # [B, H, F]
    acc = np.einsum("bhf,bf->bh", w1, p)
    y = np.clip((acc >> POOL_SHIFT) + q["b1"][white_to_move], 0, QA)
    return (y * q["w2"][white_to_move].astype(np.int64)).sum(axis=1) + q["b2"][white_to_move]
