// A game with its variations: each position's first continuation is its main
// line, the others are branches. `current` is the position on the board.

function sameSquare(a, b) {
  return a.x === b.x && a.y === b.y;
}

export class GameTree {
  constructor() {
    this.nextId = 0;
    this.byId = new Map();
    this.root = this.node(null, null);
    this.current = this.root;
  }

  node(move, parent) {
    // `next` is the continuation last visited, so "forward" retraces it.
    const n = { id: this.nextId++, move, parent, children: [], next: null };
    this.byId.set(n.id, n);
    return n;
  }

  // The moves from the start to `node`.
  path(node = this.current) {
    const moves = [];
    for (let n = node; n.parent; n = n.parent) moves.push(n.move);
    return moves.reverse();
  }

  // Plays `move` at the current position: the existing continuation when it
  // is one, else a new one (a branch when the position had one already).
  play(move) {
    let child = this.current.children.find((c) => sameSquare(c.move, move));
    if (!child) {
      child = this.node(move, this.current);
      this.current.children.push(child);
    }
    this.goTo(child);
    return child;
  }

  // Replaces the whole game with one line of moves, at its end.
  static fromMoves(moves) {
    const tree = new GameTree();
    for (const m of moves) tree.play(m);
    return tree;
  }

  goTo(node) {
    this.current = node;
    for (let n = node; n.parent; n = n.parent) n.parent.next = n;
  }

  back() {
    if (this.current.parent) this.current = this.current.parent;
  }

  forward() {
    const n = this.current.next ?? this.current.children[0];
    if (n) this.current = n;
  }

  first() {
    this.current = this.root;
  }

  last() {
    for (let n = this.current.next ?? this.current.children[0]; n; n = n.next ?? n.children[0]) this.current = n;
  }

  mainLine() {
    const moves = [];
    for (let n = this.root.children[0]; n; n = n.children[0]) moves.push(n.move);
    return moves;
  }

  // The node of the main line after `count` moves (the last one when shorter).
  mainLineNode(count) {
    let n = this.root;
    for (let i = 0; i < count && n.children.length > 0; ++i) n = n.children[0];
    return n;
  }

  // The first node of the branch `node` lies in, or null on the main line.
  branchOf(node = this.current) {
    let start = null;
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) start = n;
    return start;
  }

  // The innermost branch `node` lies in: the one a promotion lifts.
  innerBranch(node = this.current) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return n;
    return null;
  }

  // Back to where the current branch left the main line.
  toMainLine() {
    const start = this.branchOf();
    if (start) this.goTo(start.parent);
  }

  // The innermost branch holding the current position becomes its position's first continuation.
  promote() {
    const start = this.innerBranch();
    if (!start) return;
    const siblings = start.parent.children;
    siblings.splice(siblings.indexOf(start), 1);
    siblings.unshift(start);
  }

  // Drops the innermost branch holding the current position; the board goes to where it began.
  deleteBranch() {
    const start = this.innerBranch();
    if (!start) return;
    this.remove(start);
  }

  // Drops `node` and what follows it.
  remove(node) {
    const parent = node.parent;
    parent.children.splice(parent.children.indexOf(node), 1);
    if (parent.next === node) parent.next = null;
    const forget = [node];
    while (forget.length) {
      const n = forget.pop();
      this.byId.delete(n.id);
      forget.push(...n.children);
    }
    if (!this.byId.has(this.current.id)) this.goTo(parent);
  }

  // Plain data for storage: [x, y, [children...], foul, end] per move.
  toJSON() {
    const pack = (n) => n.children.map((c) => [c.move.x, c.move.y, pack(c), c.foul ?? null, c.end ?? null]);
    return { moves: pack(this.root), current: this.path().map((m) => [m.x, m.y]) };
  }

  static fromJSON(data) {
    const tree = new GameTree();
    const unpack = (parent, list) => {
      for (const [x, y, children, foul, end] of list) {
        const child = tree.node({ x, y }, parent);
        if (foul) child.foul = foul;
        if (end) child.end = end;
        parent.children.push(child);
        unpack(child, children);
      }
    };
    unpack(tree.root, data.moves);
    tree.current = tree.root;
    for (const [x, y] of data.current) {
      const child = tree.current.children.find((c) => c.move.x === x && c.move.y === y);
      if (!child) break;
      tree.goTo(child);
    }
    return tree;
  }
}
