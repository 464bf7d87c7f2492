// The rules the page checks itself: records, fives, who moves. Squares are
// the engine's x (column from the left) and y (row from the top); the notation
// names columns a, b, ... and rows 1, 2, ... from the bottom.

export const BLACK = 'B';
export const WHITE = 'W';

// The rules a game is played under: the number the engine is told (INFO
// RULE), whether Black has forbidden points, and who wins with six or more.
export const RULES = {
  renju: { title: 'Renju', engineValue: 4, forbidden: true, overlineWins: (colour) => colour === WHITE },
  freestyle: { title: 'Freestyle Gomoku', engineValue: 0, forbidden: false, overlineWins: () => true },
  standard: { title: 'Standard Gomoku', engineValue: 1, forbidden: false, overlineWins: () => false },
};
export const DEFAULT_RULE = 'renju';

export function colourOfMove(index) {
  return index % 2 === 0 ? BLACK : WHITE;
}

export function sideToMove(moves) {
  return colourOfMove(moves.length);
}

export function otherColour(colour) {
  return colour === BLACK ? WHITE : BLACK;
}

export function squareName(x, y, height) {
  return String.fromCharCode(97 + x) + String(height - y);
}

export function formatRecord(moves, height) {
  return moves.map((m) => squareName(m.x, m.y, height)).join('');
}

// "h8i9j10" (blanks, commas and case ignored) into moves; throws with a reason.
export function parseRecord(text, width, height) {
  const compact = text.replace(/[\s,;]+/g, '').toLowerCase();
  const moves = [];
  const taken = new Set();
  const token = /([a-z])(\d{1,2})/y;
  while (token.lastIndex < compact.length) {
    const at = token.lastIndex;
    const m = token.exec(compact);
    if (!m) throw new Error(`cannot read the record at "${compact.slice(at, at + 6)}"`);
    const x = m[1].charCodeAt(0) - 97;
    const y = height - Number(m[2]);
    if (x >= width || y < 0 || y >= height) throw new Error(`${m[0]} is off the ${width}x${height} board`);
    if (taken.has(x * 32 + y)) throw new Error(`${m[0]} is played twice`);
    taken.add(x * 32 + y);
    moves.push({ x, y });
  }
  return moves;
}

const DIRECTIONS = [[1, 0], [0, 1], [1, 1], [1, -1]];

// The line of the last move when it wins under `rule`: exactly five, or six
// or more where the rule lets its colour win with them. Null otherwise.
export function winningLine(moves, rule) {
  if (moves.length === 0) return null;
  const last = moves[moves.length - 1];
  const colour = colourOfMove(moves.length - 1);
  const mine = new Set();
  moves.forEach((m, i) => {
    if (colourOfMove(i) === colour) mine.add(m.x * 32 + m.y);
  });
  for (const [dx, dy] of DIRECTIONS) {
    const line = [last];
    for (const sign of [1, -1]) {
      let x = last.x + sign * dx;
      let y = last.y + sign * dy;
      while (x >= 0 && y >= 0 && mine.has(x * 32 + y)) {
        line.push({ x, y });
        x += sign * dx;
        y += sign * dy;
      }
    }
    if (line.length === 5 || (line.length > 5 && RULES[rule].overlineWins(colour))) return line;
  }
  return null;
}

// The first move index at which the game was already won, or -1.
export function firstWin(moves, rule) {
  for (let n = 1; n <= moves.length; ++n) if (winningLine(moves.slice(0, n), rule)) return n - 1;
  return -1;
}

// "FORBID 07051012." into squares.
export function parseForbid(line) {
  const digits = line.slice('FORBID '.length).replace(/\.$/, '');
  const squares = [];
  for (let i = 0; i + 4 <= digits.length; i += 4)
    squares.push({ x: Number(digits.slice(i, i + 2)), y: Number(digits.slice(i + 2, i + 4)) });
  return squares;
}

// The answer to YXSOLVE: { kind: 'VCF' or 'VCT', line } for a win, else
// { kind: null, line: [], noVcf, noVct } (what the solver proved); null when
// the line is not one of these.
const SOLVE_WIN = /^SOLVE (VCF|VCT)((?: \d+,\d+)+)$/;
const SOLVE_NONE = /^SOLVE none found( \(no VCF(, no VCT)?\))?$/;

export function parseSolve(text) {
  const win = SOLVE_WIN.exec(text);
  if (win) {
    const line = win[2].trim().split(' ').map((pair) => {
      const [x, y] = pair.split(',').map(Number);
      return { x, y };
    });
    return { kind: win[1], line, noVcf: false, noVct: false };
  }
  const none = SOLVE_NONE.exec(text);
  if (!none) return null;
  return { kind: null, line: [], noVcf: none[1] !== undefined, noVct: none[2] !== undefined };
}

// A search report "MESSAGE depth 12-16 [multipv 2] ev 23 n 64k n/ms 221 tm 290 pv g9 f7".
// The engine's board-GUI move names give the row y as a letter and the column
// as width - x.
export function parseReport(line, width) {
  const words = line.split(/\s+/).slice(1);
  if (words[0] !== 'depth') return null;
  const report = { multipv: 1, bound: '' };
  let i = 0;
  for (; i < words.length && words[i] !== 'pv'; ++i) {
    const key = words[i];
    const value = words[i + 1];
    if (key === 'depth') report.depth = value;
    else if (key === 'multipv') report.multipv = Number(value);
    else if (key === 'ev') report.ev = value;
    else if (key === 'n') report.nodes = value;
    else if (key === 'n/ms') report.speed = Number(value);
    else if (key === 'tm') report.time = Number(value);
    else if (key === 'lowerbound' || key === 'upperbound') {
      report.bound = key;
      continue;
    } else continue;
    ++i;
  }
  report.pv = [];
  for (const word of words.slice(i + 1)) {
    const m = /^([a-z])(\d+)$/.exec(word);
    if (!m) break;
    report.pv.push({ x: width - Number(m[2]), y: m[1].charCodeAt(0) - 97 });
  }
  return report;
}

// Why Black's `move` after `moves` is forbidden, given that it is: a line of
// six or more, two fours, else two threes. A four is a line one stone short
// of exactly five; an open four (two ways to five, five points apart) is one.
export function forbiddenReason(moves, move, width, height) {
  const black = new Set();
  moves.forEach((m, i) => {
    if (colourOfMove(i) === BLACK) black.add(m.x * 32 + m.y);
  });
  const taken = new Set(moves.map((m) => m.x * 32 + m.y));
  black.add(move.x * 32 + move.y);
  taken.add(move.x * 32 + move.y);
  const run = (x, y, dx, dy) => {
    let n = 1;
    for (const s of [1, -1]) for (let k = 1; black.has((x + s * k * dx) * 32 + (y + s * k * dy)) && x + s * k * dx >= 0 && y + s * k * dy >= 0; ++k) ++n;
    return n;
  };
  let fours = 0;
  for (const [dx, dy] of DIRECTIONS) {
    if (run(move.x, move.y, dx, dy) >= 6) return 'an overline (six or more in a row)';
    const ways = [];
    for (let k = -4; k <= 4; ++k) {
      const x = move.x + k * dx;
      const y = move.y + k * dy;
      if (k === 0 || x < 0 || y < 0 || x >= width || y >= height || taken.has(x * 32 + y)) continue;
      black.add(x * 32 + y);
      if (run(move.x, move.y, dx, dy) === 5 && run(x, y, dx, dy) === 5) ways.push(k);
      black.delete(x * 32 + y);
    }
    fours += ways.length === 2 && Math.abs(ways[0] - ways[1]) === 5 ? 1 : ways.length;
  }
  return fours >= 2 ? 'a double four' : 'a double three';
}
