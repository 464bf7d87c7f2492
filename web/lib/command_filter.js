// Decides which browser messages reach the engine. A message is one command
// line, or a BOARD block (BOARD, stone lines, DONE). What passes is rebuilt
// from the parsed numbers, so no text of the browser's own reaches the engine.
'use strict';

const MIN_SIDE = 5;
const MAX_SIDE = 20;
const MAX_MESSAGE_BYTES = 8192;  // a full 20x20 BOARD block is about 4 KiB
// What the page offers for one move, analysis included: ten minutes at most,
// so no page keeps an engine busy for longer.
const TURN_TIME_MS = { min: 100, max: 10 * 60 * 1000 };
// A game clock: the whole game's time and what is left of it, and the
// increment per move.
const CLOCK_MS = { min: 0, max: 5 * 60 * 60 * 1000 };
const INCREMENT_MS = { min: 0, max: 60 * 1000 };
const MAX_NBEST = 10;
// A forced-win search cannot be stopped once asked for: a minute at most.
const SOLVE_TIME_MS = { min: 100, max: 60 * 1000 };
// The game manager's rule values the engine plays: freestyle, standard, Renju.
const RULE_VALUES = [0, 1, 4];

function refused(reason) {
  return { ok: false, reason };
}

function accepted(lines, extra = {}) {
  return { ok: true, lines, ...extra };
}

// A plain non-negative decimal, nothing else (no sign, no exponent, no hex).
function parseCount(text) {
  if (!/^\d{1,10}$/.test(text)) return null;
  return Number(text);
}

function parsePair(text) {
  const m = /^(\d{1,2})\s*,\s*(\d{1,2})$/.exec(text);
  return m ? [Number(m[1]), Number(m[2])] : null;
}

function isSide(n) {
  return n !== null && n >= MIN_SIDE && n <= MAX_SIDE;
}

function onBoard(board, x, y) {
  return x < board.width && y < board.height;
}

function filterBoardBlock(rows, board) {
  if (rows.length < 2 || rows[rows.length - 1].toUpperCase() !== 'DONE')
    return refused('a BOARD block ends with DONE');
  const stones = rows.slice(1, -1);
  if (stones.length > board.width * board.height) return refused('more stones than squares');
  const seen = new Set();
  const lines = ['BOARD'];
  for (const row of stones) {
    const m = /^(\d{1,2})\s*,\s*(\d{1,2})\s*,\s*([12])$/.exec(row);
    if (!m) return refused('a BOARD line is x,y,who with who 1 or 2');
    const x = Number(m[1]);
    const y = Number(m[2]);
    if (!onBoard(board, x, y)) return refused(`stone ${x},${y} is off the ${board.width}x${board.height} board`);
    if (seen.has(x * 32 + y)) return refused(`square ${x},${y} given twice`);
    seen.add(x * 32 + y);
    lines.push(`${x},${y},${m[3]}`);
  }
  lines.push('DONE');
  return accepted(lines);
}

// A swap opening's stones: SWAP2BOARD, 0, 3 or 5 lines x,y, DONE.
const SWAP_STONES = [0, 3, 5];

function filterSwapBlock(rows, board) {
  if (rows.length < 2 || rows[rows.length - 1].toUpperCase() !== 'DONE')
    return refused('a SWAP2BOARD block ends with DONE');
  const stones = rows.slice(1, -1);
  if (!SWAP_STONES.includes(stones.length)) return refused('SWAP2BOARD takes 0, 3 or 5 stones');
  const seen = new Set();
  const lines = ['SWAP2BOARD'];
  for (const row of stones) {
    const pair = parsePair(row);
    if (!pair || !onBoard(board, pair[0], pair[1])) return refused('a SWAP2BOARD line is x,y on the board');
    if (seen.has(pair[0] * 32 + pair[1])) return refused(`square ${pair[0]},${pair[1]} given twice`);
    seen.add(pair[0] * 32 + pair[1]);
    lines.push(`${pair[0]},${pair[1]}`);
  }
  lines.push('DONE');
  return accepted(lines);
}

// `board` is the size the engine was last started with; START and RECTSTART
// return the new size in `board` so the caller can keep it.
function filterMessage(message, board) {
  if (typeof message !== 'string') return refused('text messages only');
  if (Buffer.byteLength(message, 'utf8') > MAX_MESSAGE_BYTES)
    return refused(`message longer than ${MAX_MESSAGE_BYTES} bytes`);
  if (/[^\x20-\x7e\r\n]/.test(message)) return refused('only printable ASCII');
  const rows = message.split(/\r?\n/).map((r) => r.trim());
  while (rows.length > 1 && rows[rows.length - 1] === '') rows.pop();
  const head = rows[0].toUpperCase();
  const space = head.indexOf(' ');
  const name = space < 0 ? head : head.slice(0, space);
  const args = space < 0 ? '' : head.slice(space + 1).trim();

  if (name === 'BOARD') return args === '' ? filterBoardBlock(rows, board) : refused('BOARD takes no arguments');
  if (name === 'SWAP2BOARD') return args === '' ? filterSwapBlock(rows, board) : refused('SWAP2BOARD takes no arguments');
  if (rows.length > 1) return refused('one command per message');

  switch (name) {
    case 'START': {
      const n = parseCount(args);
      if (!isSide(n)) return refused(`START needs a size ${MIN_SIDE}..${MAX_SIDE}`);
      return accepted([`START ${n}`], { board: { width: n, height: n } });
    }
    case 'RECTSTART': {
      const pair = parsePair(args);
      if (!pair || !isSide(pair[0]) || !isSide(pair[1]))
        return refused(`RECTSTART needs width,height each ${MIN_SIDE}..${MAX_SIDE}`);
      return accepted([`RECTSTART ${pair[0]},${pair[1]}`], { board: { width: pair[0], height: pair[1] } });
    }
    case 'TURN':
    case 'TAKEBACK': {
      const pair = parsePair(args);
      if (!pair || !onBoard(board, pair[0], pair[1])) return refused(`${name} needs x,y on the board`);
      return accepted([`${name} ${pair[0]},${pair[1]}`]);
    }
    case 'BEGIN':
    case 'RESTART':
    case 'YXSHOWFORBID':
    case 'YXSTOP':
    case 'END':
      return args === '' ? accepted([name]) : refused(`${name} takes no arguments`);
    case 'YXNBEST': {
      const n = parseCount(args);
      if (n === null || n < 1 || n > MAX_NBEST) return refused(`YXNBEST needs a count 1..${MAX_NBEST}`);
      return accepted([`YXNBEST ${n}`]);
    }
    case 'YXSOLVE': {
      const ms = parseCount(args);
      if (ms === null || ms < SOLVE_TIME_MS.min || ms > SOLVE_TIME_MS.max)
        return refused(`YXSOLVE needs a time ${SOLVE_TIME_MS.min}..${SOLVE_TIME_MS.max} ms`);
      return accepted([`YXSOLVE ${ms}`]);
    }
    case 'INFO':
      return filterInfo(args);
    default:
      return refused(`command ${name.slice(0, 20)} is not allowed`);
  }
}

function filterInfo(args) {
  const m = /^([A-Z_]+)\s+(\S+)$/.exec(args);
  if (!m) return refused('INFO needs a key and a value');
  const value = parseCount(m[2]);
  const within = (range) => value !== null && value >= range.min && value <= range.max;
  switch (m[1]) {
    case 'TIMEOUT_TURN':
      if (!within(TURN_TIME_MS)) {
        return refused(`INFO TIMEOUT_TURN ${TURN_TIME_MS.min}..${TURN_TIME_MS.max} ms ` +
          `(the board gives a move at most ${TURN_TIME_MS.max / 60000} minutes)`);
      }
      return accepted([`INFO TIMEOUT_TURN ${value}`]);
    case 'TIMEOUT_MATCH':
    case 'TIME_LEFT':
      if (!within(CLOCK_MS)) return refused(`INFO ${m[1]} ${CLOCK_MS.min}..${CLOCK_MS.max} ms`);
      return accepted([`INFO ${m[1]} ${value}`]);
    case 'TIME_INCREMENT':
      if (!within(INCREMENT_MS)) return refused(`INFO TIME_INCREMENT ${INCREMENT_MS.min}..${INCREMENT_MS.max} ms`);
      return accepted([`INFO TIME_INCREMENT ${value}`]);
    case 'SHOW_DETAIL':
      // The live search report: one MESSAGE line per finished iteration.
      if (value !== 0 && value !== 1) return refused('INFO SHOW_DETAIL 0 or 1');
      return accepted([`INFO SHOW_DETAIL ${value}`]);
    case 'RULE':
      if (!RULE_VALUES.includes(value)) return refused('INFO RULE 0 (freestyle), 1 (standard) or 4 (Renju)');
      return accepted([`INFO RULE ${value}`]);
    default:
      return refused(`INFO ${m[1].slice(0, 20)} is not allowed`);
  }
}

module.exports = { filterMessage, MAX_MESSAGE_BYTES, MIN_SIDE, MAX_SIDE, MAX_NBEST, TURN_TIME_MS, SOLVE_TIME_MS, CLOCK_MS, INCREMENT_MS, RULE_VALUES };
