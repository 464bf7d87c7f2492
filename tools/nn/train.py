"""Trains the evaluation network on datagen games and writes the weights file
the engine embeds. Reproducible from --seed (one thread).

  /usr/bin/python3 tools/nn/train.py --out src/eval/vostrel.nn ../data/gen0/games-s*.txt
"""
import argparse
import math
import sys
import time

import numpy as np
import torch

import data
import model
import patterns
import weights_file

SCORE_WIN_THRESHOLD = 31744


def fit_scale(scores, results):
    """The logistic scale K that best maps search scores to results."""
    keep = np.abs(scores) < SCORE_WIN_THRESHOLD
    s, r = scores[keep].astype(np.float64), results[keep].astype(np.float64)
    best = None
    for k in range(50, 3001, 10):
        loss = np.mean((1 / (1 + np.exp(-s / k)) - r) ** 2)
        if best is None or loss < best[0]:
            best = (loss, k)
    return best[1]


def rows_of(boards):
    return model.ROW_TABLE[patterns.window_codes(boards)]


def targets(arrays, idx, lam):
    score = arrays["score"][idx].astype(np.float64)
    searched = 1 / (1 + np.exp(-np.clip(score / arrays["k"][idx], -50, 50)))
    return (lam * arrays["result"][idx] + (1 - lam) * searched).astype(np.float32)


def batches(order, size):
    for start in range(0, len(order), size):
        yield order[start:start + size]


def evaluate_loss(net, arrays, idx, empty, lam, batch):
    net.eval()
    total, n = 0.0, 0
    with torch.no_grad():
        for b in batches(idx, batch):
            rows = torch.from_numpy(rows_of(arrays["boards"][b])).long()
            stm = torch.from_numpy((~arrays["black"][b]).astype(np.int64))
            p = torch.sigmoid(net(rows, empty, stm))
            t = torch.from_numpy(targets(arrays, b, lam))
            total += float(((p - t) ** 2).sum())
            n += len(b)
    net.train()
    return total / max(n, 1)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("files", nargs="+", help="datagen game files")
    ap.add_argument("--out", required=True, help="weights file to write")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--epochs", type=int, default=8)
    ap.add_argument("--batch", type=int, default=1024)
    ap.add_argument("--lr", type=float, default=2e-3)
    ap.add_argument("--lambda", dest="lam", type=float, default=0.5, help="weight of the game result in the target")
    ap.add_argument("--held-out", type=float, default=0.05, help="share of games kept for validation")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--output-scale", type=int,
                    help="engine score per unit of the network's value (default: K of the first directory's games)")
    ap.add_argument("--init", help="float checkpoint (.pt) to start from")
    ap.add_argument("--resume", action="store_true",
                    help="go on from <out>.state, written after every epoch, so a long run can be split")
    ap.add_argument("--reference", help="also write positions with the engine's expected integer output here "
                    "(the engine's test reads tests/eval/network_reference.txt)")
    args = ap.parse_args()

    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    rng = np.random.default_rng(args.seed)
    t0 = time.time()
    arrays = data.load_many(sorted(args.files))
    n = len(arrays["score"])
    # Each generation's searches score on their own evaluation's scale, so each
    # directory of games gets its own K for the search-score part of the target.
    scales = [fit_scale(arrays["score"][arrays["source"] == s], arrays["result"][arrays["source"] == s])
              for s in range(int(arrays["source"].max()) + 1)]
    arrays["k"] = np.array(scales, np.float64)[arrays["source"]]
    k = args.output_scale or scales[0]
    games = arrays["game"]
    held = (games * 2654435761 % 1000003) % 1000 < args.held_out * 1000
    train_idx, val_idx = np.nonzero(~held)[0], np.nonzero(held)[0]
    print(f"positions {n} (train {len(train_idx)}, held out {len(val_idx)}), scale K {'/'.join(map(str, scales))}, output scale {k}, "
          f"rows {model.ROW_COUNT}, loaded in {time.time() - t0:.0f} s", flush=True)

    net = model.Network()
    if args.init:
        net.load_state_dict(torch.load(args.init))
    empty = torch.from_numpy(rows_of(np.zeros((1, data.SIDE, data.SIDE), np.int8))).long()
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, T_max=args.epochs)
    first = 1
    if args.resume:
        state = torch.load(args.out + ".state")
        net.load_state_dict(state["net"])
        opt.load_state_dict(state["opt"])
        sched.load_state_dict(state["sched"])
        first = state["epoch"] + 1
        print(f"resumed after epoch {state['epoch']}", flush=True)
    else:
        print(f"epoch 0 held-out loss {evaluate_loss(net, arrays, val_idx, empty, args.lam, 4096):.6f}",
              flush=True)
    for epoch in range(first, args.epochs + 1):
        # Each epoch's order follows from the seed and the epoch alone, so a resumed run sees what an unbroken one would.
        order = train_idx[np.random.default_rng([args.seed, epoch]).permutation(len(train_idx))]
        total, count, t1 = 0.0, 0, time.time()
        for b in batches(order, args.batch):
            rows = torch.from_numpy(rows_of(arrays["boards"][b])).long()
            stm = torch.from_numpy((~arrays["black"][b]).astype(np.int64))
            t = torch.from_numpy(targets(arrays, b, args.lam))
            loss = ((torch.sigmoid(net(rows, empty, stm)) - t) ** 2).mean()
            opt.zero_grad()
            loss.backward()
            opt.step()
            net.clip()
            total += float(loss) * len(b)
            count += len(b)
        sched.step()
        val = evaluate_loss(net, arrays, val_idx, empty, args.lam, 4096)
        print(f"epoch {epoch} train loss {total / count:.6f} held-out loss {val:.6f} ({time.time() - t1:.0f} s)",
              flush=True)
        torch.save(dict(net=net.state_dict(), opt=opt.state_dict(), sched=sched.state_dict(), epoch=epoch),
                   args.out + ".state")
        weights_file.write(args.out, model.quantise(net), k)
    torch.save(net.state_dict(), args.out + ".pt")

    q = model.quantise(net)
    # How far the engine's integer value strays from the float one on held-out positions.
    sample = val_idx[:20000]
    with torch.no_grad():
        fl = []
        for b in batches(sample, 4096):
            rows = torch.from_numpy(rows_of(arrays["boards"][b])).long()
            stm = torch.from_numpy((~arrays["black"][b]).astype(np.int64))
            fl.append(net(rows, empty, stm).numpy())
    fl = np.concatenate(fl) if fl else np.zeros(0)
    iv = model.integer_value(q, rows_of(arrays["boards"][sample]), rows_of(np.zeros((1, data.SIDE, data.SIDE), np.int8)),
                             (~arrays["black"][sample]).astype(np.int64)) / (model.QA * model.QO)
    diff = np.abs(fl - iv) * k
    if len(diff):
        print(f"integer vs float on {len(diff)} held-out positions, in score units: "
              f"mean {diff.mean():.2f}, max {diff.max():.2f}", flush=True)
    weights_file.write(args.out, q, k)
    print(f"wrote {args.out}", flush=True)
    if args.reference:
        # A generator of its own: the positions follow from the seed alone, not from the data's split.
        write_reference(args.reference, q, sorted(args.files)[0], np.random.default_rng(args.seed))
        print(f"wrote {args.reference}", flush=True)


def write_reference(path, q, games_path, rng, count=80):
    """Positions from the first games of a file, with the integer output the
    engine must compute for them."""
    lines = ["# moves (Black first; - for none) and the network's integer output for the side to move",
             "# written by tools/nn/train.py with the weights in src/eval/vostrel.nn"]
    empty = rows_of(np.zeros((1, data.SIDE, data.SIDE), np.int8))
    with open(games_path) as f:
        for line in f:
            parsed = data.parse_line(line)
            if parsed is None:
                continue
            _, moves, _ = parsed
            ply = int(rng.integers(0, len(moves) + 1)) if len(lines) > 2 else 0
            board = np.zeros((1, data.SIDE, data.SIDE), np.int8)
            for i, (x, y) in enumerate(moves[:ply]):
                board[0, y, x] = 1 if i % 2 == 0 else 2
            value = model.integer_value(q, rows_of(board), empty, np.array([ply % 2], np.int64))[0]
            text = "".join(chr(ord("a") + x) + str(y + 1) for x, y in moves[:ply]) or "-"
            lines.append(f"{text} {int(value)}")
            if len(lines) >= count + 2:
                break
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
