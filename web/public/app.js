// The page: the game and its variations, the engine's side of it, the
// analysis panel and the review.
import { BoardView } from './board_view.js';
import { EngineLink } from './engine_link.js';
import { blackChance, evShort, evText, evWords } from './evaluation.js';
import {
  BLACK, DEFAULT_RULE, RULES, colourOfMove, firstWin, forbiddenReason, otherColour, parseForbid, parseRecord,
  parseReport, parseSolve, sideToMove, squareName, winningLine,
} from './game.js';
import { GameClock, clockText } from './game_clock.js';
import { GameTree } from './game_tree.js';
import { renderMoveList } from './move_list.js';
import { recordText, readRecordText } from './record_text.js';
import { drawGraph, moveAt } from './review_graph.js';

const $ = (id) => document.getElementById(id);

const STORAGE_KEY = 'vostrel-board-game';
// The clock the engine is told of in games without one: the longest the server passes.
const CLOCK_OFF_MS = 5 * 60 * 60 * 1000;
const CLOCK_TICK_MS = 200;
// The engine accepts a draw when its winning chance is no better than this.
const DRAW_ACCEPT_CHANCE = 0.55;
const DRAW_JUDGE_MS = 500;
// A move that costs its side this much of its winning chance is marked.
const MISTAKE_LOSS = 0.2;
const MOST_MISTAKES = 6;

const game = {
  width: 15,
  height: 15,
  rule: DEFAULT_RULE,  // a key of RULES
  tree: new GameTree(),
  moves: [],           // the path to the position on the board
  personColour: BLACK,
  over: null,          // { text, line, foul }
  forbidden: [],       // Black's forbidden points in the current position (Renju only)
};

// What the engine holds: its stones and the colour it plays as "own".
const mirror = { moves: [], own: null, multipv: 1, turnMs: null, clockOff: false };

const clock = new GameClock();

const ui = {
  working: 0,          // page actions under way (engine requests pending)
  thinking: false,     // a play search runs
  analysing: false,
  reviewing: false,
  reviewCancelled: false,
  judging: false,      // the engine weighs a draw offer
  reviewReport: null,  // the last report of a review's or a draw offer's search
  connected: false,
  report: null,
  reportBase: 0,       // stones on the board when the reported search began
  topMoves: new Map(), // multipv index -> report
  turnTimeMs: null,    // { min, max } the server passes for one move, analysis included
  solveTimeMs: null,   // { min, max } the server passes for a forced-win search
  solve: null,         // the forced-win answer for the position on the board: { text, line, side }
  review: null,        // { chances, mistakes, count } of the main line
  cursor: null,        // the keyboard's point on the board while it has the focus
  swap: null,          // a Swap2 opening under way: 'propose', 'choose' or 'add'
};

const view = new BoardView($('board'), (x, y) => {
  const clickAt = performance.now();
  run(() => onPoint(x, y, clickAt));
});
const link = new EngineLink({
  onReport,
  onNote: (text) => setStatus(text),
  onClosed: (text) => {
    ui.connected = false;
    setStatus(text);
    refresh();
  },
});

function engineColour() {
  return otherColour(game.personColour);
}

function colourName(colour) {
  return colour === BLACK ? 'Black' : 'White';
}

function setStatus(text) {
  $('status').textContent = text;
}

function showError(err) {
  setStatus(`Error: ${err.message}`);
  ui.thinking = false;
  ui.analysing = false;
  refresh();
}

function sameSquare(a, b) {
  return a.x === b.x && a.y === b.y;
}

function commonPrefix(a, b) {
  let n = 0;
  while (n < a.length && n < b.length && sameSquare(a[n], b[n])) ++n;
  return n;
}

function boardBlock(moves, own) {
  const rows = moves.map((m, i) => `${m.x},${m.y},${colourOfMove(i) === own ? 1 : 2}`);
  return ['BOARD', ...rows, 'DONE'].join('\n');
}

function name(m) {
  return squareName(m.x, m.y, game.height);
}

// ---- the engine's position -------------------------------------------------

async function takeBackTo(length) {
  while (mirror.moves.length > length) {
    const m = mirror.moves[mirror.moves.length - 1];
    await link.request(`TAKEBACK ${m.x},${m.y}`, 'ok');
    mirror.moves.pop();
  }
}

async function setTurnTime(ms) {
  if (mirror.turnMs === ms) return;
  await link.request(`INFO TIMEOUT_TURN ${ms}`, 'none');
  mirror.turnMs = ms;
}

// Brings the engine to `target` without a search that counts. `own` is the
// colour the engine must hold as its own (null: any, for the forbidden
// points alone). BOARD always searches, so that search is stopped at once and
// its stone taken back.
async function quietSync(target, own) {
  const common = commonPrefix(mirror.moves, target);
  const ownFits = own === null || mirror.own === own || mirror.moves.length === 0;
  // An empty board for a search goes through BOARD, which sets the restricted side.
  if (ownFits && common === target.length && (target.length > 0 || own === null)) {
    await takeBackTo(common);
    if (own !== null) mirror.own = own;
    return;
  }
  const side = own ?? sideToMove(target);
  await link.request('RESTART', 'ok');
  mirror.moves = [];
  const answer = await link.request(boardBlock(target, side), 'move', { stopAtOnce: true });
  await link.request(`TAKEBACK ${answer.x},${answer.y}`, 'ok');
  mirror.moves = target.slice();
  mirror.own = side;
}

// The engine's move for the side to move in `target`.
async function searchMove(target) {
  const own = sideToMove(target);
  await setTurnTime(clock.on ? ui.turnTimeMs.max : turnTime());
  await sendClock(own);
  const common = commonPrefix(mirror.moves, target);
  const compatible = mirror.own === own || common === 0;
  let answer;
  if (mirror.multipv !== 1) {
    await quietSync(target, own);
    answer = await link.request('YXNBEST 1', 'move');
    mirror.multipv = 1;
  } else if (target.length === 0) {
    await takeBackTo(0);
    answer = await link.request('BEGIN', 'move');
  } else if (compatible && common >= target.length - 1) {
    await takeBackTo(target.length - 1);
    const last = target[target.length - 1];
    answer = await link.request(`TURN ${last.x},${last.y}`, 'move');
  } else {
    await link.request('RESTART', 'ok');
    mirror.moves = [];
    answer = await link.request(boardBlock(target, own), 'move');
  }
  mirror.moves = [...target, answer];
  mirror.own = own;
  return answer;
}

// The engine's clock as the game stands; without a clock, time enough that
// the time per move alone counts.
async function sendClock(own) {
  const total = clock.on ? clock.totalMs : CLOCK_OFF_MS;
  const left = clock.on ? Math.max(0, Math.round(clock.leftFor(own))) : CLOCK_OFF_MS;
  if (!clock.on && mirror.clockOff) return;
  await link.request(`INFO TIMEOUT_MATCH ${total}`, 'none');
  await link.request(`INFO TIME_LEFT ${left}`, 'none');
  await link.request(`INFO TIME_INCREMENT ${clock.on ? clock.incrementMs : 0}`, 'none');
  mirror.clockOff = !clock.on;
}

// The best `count` moves at `target` for the side to move, searched for `ms`;
// the engine's board is left at `target`.
async function searchHere(target, count, ms) {
  await quietSync(target, sideToMove(target));
  await setTurnTime(ms);
  const answer = await link.request(`YXNBEST ${count}`, 'move');
  mirror.multipv = count;
  // The search leaves its move on the engine's board: take it off.
  await link.request(`TAKEBACK ${answer.x},${answer.y}`, 'ok');
  return answer;
}

async function refreshForbidden() {
  game.forbidden = RULES[game.rule].forbidden ? parseForbid(await link.request('YXSHOWFORBID', 'forbid')) : [];
}

// The first Black move of `moves` that was forbidden where it was played:
// { index, reason }, or null. The engine judges, from the end backwards.
async function firstFoul(moves) {
  if (!RULES[game.rule].forbidden) return null;
  await quietSync(moves, null);
  let foul = null;
  for (let i = moves.length - 1; i >= 0; --i) {
    if (colourOfMove(i) !== BLACK) continue;
    await takeBackTo(i);
    if (parseForbid(await link.request('YXSHOWFORBID', 'forbid')).some((f) => sameSquare(f, moves[i])))
      foul = { index: i, reason: forbiddenReason(moves.slice(0, i), moves[i], game.width, game.height) };
  }
  return foul;
}

// ---- the game --------------------------------------------------------------

// A time field's value within what the server passes; the field shows the
// time used when it was out of bounds.
function fieldTime(id, fallback) {
  const ms = Math.round(Number($(id).value));
  const { min, max } = ui.turnTimeMs;
  const used = Number.isFinite(ms) ? Math.min(Math.max(ms, min), max) : fallback;
  if (used !== ms) $(id).value = String(used);
  return used;
}

function turnTime() {
  return fieldTime('turn-ms', 1000);
}

function boardFull() {
  return game.moves.length >= game.width * game.height;
}

// Shows the tree's current position and saves the game.
function positionChanged() {
  game.moves = game.tree.path();
  game.forbidden = [];
  ui.solve = null;
  findEnd();
  save();
}

function findEnd() {
  game.over = null;
  const node = game.tree.current;
  const line = winningLine(game.moves, game.rule);
  if (node.end) {
    game.over = { text: node.end, line: [] };
  } else if (node.foul) {
    game.over = { text: `White wins: ${name(node.move)} is forbidden for Black, ${node.foul}.`, line: [], foul: node.move };
  } else if (line) {
    const winner = colourOfMove(game.moves.length - 1);
    const who = winner === game.personColour ? 'You win' : 'The engine wins';
    const row = line.length === 5 ? 'five' : `${line.length} in a row`;
    game.over = { text: `${who}: ${row} for ${colourName(winner)} after ${game.moves.length} moves.`, line };
  } else if (boardFull()) {
    game.over = { text: 'Draw: the board is full.', line: [] };
  }
  return game.over !== null;
}

// `since`: performance.now() of the person's click, or of the request that
// makes the engine move; the answer time shown counts from it.
async function engineTurn(since) {
  ui.thinking = true;
  ui.reportBase = game.moves.length;
  ui.topMoves.clear();
  setStatus(`The engine (${colourName(engineColour())}) is thinking…`);
  refresh();
  try {
    const answer = await searchMove(game.moves);
    if (game.moves.some((m) => sameSquare(m, answer))) throw new Error(`the engine answered a taken point ${answer.x},${answer.y}`);
    if (clock.on && clock.leftFor(engineColour()) <= 0) {
      endHere(`You win on time: the engine (${colourName(engineColour())}) ran out of time.`);
      setStatus(game.over.text);
      return;
    }
    game.tree.play(answer);
    clock.moved(engineColour());
    positionChanged();
    if (game.over) clock.stop();
    ui.thinking = false;
    // The stone shows at once; the forbidden points follow.
    refresh();
    const answerMs = Math.round(performance.now() - since);
    $('status').dataset.answerMs = String(answerMs);
    if (game.over) {
      setStatus(game.over.text);
    } else {
      await refreshForbidden();
      setStatus(`The engine played ${name(answer)} (${(answerMs / 1000).toFixed(2)} s). Your move (${colourName(game.personColour)}).`);
    }
  } finally {
    ui.thinking = false;
    refresh();
  }
}

// After the position changed: the engine answers when `enginePlays` and it
// is its turn; otherwise it takes the position and shows the forbidden points.
async function settle(enginePlays) {
  if (game.over) {
    setStatus(game.over.text);
    refresh();
    return;
  }
  if (enginePlays && sideToMove(game.moves) === engineColour()) {
    await engineTurn(performance.now());
    return;
  }
  await quietSync(game.moves, null);
  await refreshForbidden();
  const at = game.moves.length === 0 ? 'Start' : `Move ${game.moves.length}`;
  const toMove = sideToMove(game.moves);
  setStatus(toMove === game.personColour ? `${at}. Your move (${colourName(toMove)}).`
    : `${at}. ${colourName(toMove)} to move: play it, or let the engine move.`);
  refresh();
}

function busy() {
  return ui.working > 0 || ui.thinking || ui.analysing || ui.reviewing || !ui.connected;
}

// Runs a page action; the controls wait until it is done. An action that
// arrives while another runs is dropped.
async function run(action) {
  if (busy()) return;
  ++ui.working;
  refresh();
  try {
    await action();
  } catch (err) {
    showError(err);
  } finally {
    --ui.working;
    refresh();
  }
}

// A click plays for the side to move; the engine answers when its turn follows.
async function onPoint(x, y, clickAt) {
  if (game.over) {
    setStatus('The game is over here: go back a move, start a new game, or load a record.');
    return;
  }
  if (game.moves.some((m) => m.x === x && m.y === y)) return;
  const mover = sideToMove(game.moves);
  if (game.moves.length === 0 && $('centre-first').checked && !sameSquare({ x, y }, centre())) {
    setStatus(`The first move is at the centre, ${name(centre())} (untick "First move at the centre" to play elsewhere).`);
    return;
  }
  if (mover === BLACK && game.forbidden.some((f) => f.x === x && f.y === y)) {
    setStatus(`${squareName(x, y, game.height)} is a forbidden point for Black.`);
    return;
  }
  if (ui.swap === 'choose') {
    setStatus('Choose first: play Black, play White, or add two stones.');
    return;
  }
  game.tree.play({ x, y });
  clock.moved(mover);
  clearReport();
  positionChanged();
  if (game.over) {
    clock.stop();
    setStatus(game.over.text);
    return;
  }
  if (ui.swap) {
    await swapStone();
    return;
  }
  if (sideToMove(game.moves) === engineColour()) await engineTurn(clickAt);
  else await settle(false);
}

// ---- Swap2 --------------------------------------------------------------------

function swapBlock(moves) {
  return ['SWAP2BOARD', ...moves.map((m) => `${m.x},${m.y}`), 'DONE'].join('\n');
}

// The engine's answer to a swap block: 'SWAP', or its moves.
async function askSwap(moves) {
  await setTurnTime(turnTime());
  // The block's stones go onto the engine's board as it is: clear it first.
  await link.request('RESTART', 'ok');
  const line = await link.request(swapBlock(moves), 'swap');
  mirror.moves = [];  // the engine's board now holds the swap stones: the next search sets it afresh
  mirror.own = null;
  if (line === 'SWAP') return 'SWAP';
  return line.split(' ').map((pair) => {
    const [x, y] = pair.split(',').map(Number);
    return { x, y };
  });
}

async function engineProposes() {
  setStatus('Swap2: the engine proposes an opening…');
  const stones = await askSwap([]);
  if (stones === 'SWAP' || stones.length !== 3) throw new Error('the engine proposed no opening');
  for (const m of stones) game.tree.play(m);
  positionChanged();
  ui.swap = 'choose';
  await settle(false);
  setStatus('Swap2: the engine proposed three stones. Play Black, play White, or add two stones and let the engine choose.');
}

// The person chose after the engine's three stones.
async function swapChoice(choice) {
  if (ui.swap !== 'choose') return;
  if (choice === 'add') {
    ui.swap = 'add';
    setStatus('Swap2: add a White and a Black stone; the engine then chooses its colour.');
    refresh();
    return;
  }
  ui.swap = null;
  game.personColour = choice;
  $('black').value = choice === BLACK ? 'person' : 'engine';
  await settle(true);
}

// A stone placed in a swap stage; at three (the person's proposal) or five
// (the person's two added) the engine chooses.
async function swapStone() {
  const count = game.moves.length;
  if (!((ui.swap === 'propose' && count === 3) || (ui.swap === 'add' && count === 5))) {
    await settle(false);
    return;
  }
  ui.swap = null;
  setStatus('Swap2: the engine chooses…');
  refresh();
  const answer = await askSwap(game.moves);
  if (answer === 'SWAP') {
    game.personColour = sideToMove(game.moves);
    $('black').value = game.personColour === BLACK ? 'person' : 'engine';
    await settle(false);
    setStatus(`Swap2: the engine takes ${colourName(engineColour())}. Your move (${colourName(game.personColour)}).`);
    return;
  }
  game.personColour = otherColour(sideToMove(game.moves));
  $('black').value = game.personColour === BLACK ? 'person' : 'engine';
  game.tree.play(answer[0]);
  clock.moved(engineColour());
  positionChanged();
  await settle(false);
  setStatus(`Swap2: the engine stays ${colourName(engineColour())} and plays ${name(answer[0])}. Your move (${colourName(game.personColour)}).`);
}

// ---- clock, resigning, draws ------------------------------------------------

function startClock() {
  clock.start(Number($('clock-min').value), Number($('clock-inc').value), sideToMove(game.tree.path()));
  showClock();
}

// A game that did not start on this page (a record, a link, a reload) has no clock.
function noClock() {
  clock.off();
  showClock();
}

// Ends the game at the position on the board, for a reason of its own.
function endHere(text) {
  clock.stop();
  game.tree.current.end = text;
  positionChanged();
  refresh();
}

function showClock() {
  $('clocks').hidden = !clock.on;
  if (!clock.on) return;
  for (const [colour, id] of [[BLACK, 'clock-black'], [otherColour(BLACK), 'clock-white']]) {
    $(id).textContent = clockText(clock.leftFor(colour));
    $(id).classList.toggle('running', clock.running === colour);
  }
}

// The person's flag falls on the clock's tick; the engine's is judged when it answers.
function tick() {
  showClock();
  if (!clock.on || !clock.running || game.over || ui.thinking) return;
  if (clock.running === game.personColour && clock.leftFor(clock.running) <= 0) {
    const loser = clock.running;
    endHere(`The engine wins on time: you (${colourName(loser)}) ran out of time.`);
    setStatus(game.over.text);
  }
}

async function resign() {
  if (game.over) return;
  endHere(`The engine wins: you (${colourName(game.personColour)}) resigned.`);
  setStatus(game.over.text);
}

// The engine takes a draw when it judges itself no better than even.
async function offerDraw() {
  if (game.over) return;
  const side = sideToMove(game.moves);
  setStatus('The engine considers your offer…');
  ui.reviewReport = null;
  ui.judging = true;
  let judged;
  try {
    await searchHere(game.moves, 1, DRAW_JUDGE_MS);
    judged = ui.reviewReport;
  } finally {
    ui.judging = false;
  }
  const black = judged ? blackChance(judged.ev, side) : null;
  const engineChance = black === null ? 1 : engineColour() === BLACK ? black : 1 - black;
  if (engineChance <= DRAW_ACCEPT_CHANCE) {
    endHere('Draw agreed.');
    setStatus('The engine accepts: draw agreed.');
  } else {
    setStatus(`The engine declines the draw (it gives itself ${Math.round(engineChance * 100)} %).`);
  }
}

// name -> moves on 15 x 15, from the server's list of standard openings.
const openings = new Map();

async function loadOpenings() {
  try {
    const text = await (await fetch('openings.txt')).text();
    for (const line of text.split('\n')) {
      const m = /^([a-z]+)\s+([a-o0-9]+)\s*$/.exec(line);
      if (m) openings.set(m[1], parseRecord(m[2], 15, 15));
    }
  } catch {
    // no list: no openings by name
  }
  for (const openingName of openings.keys()) {
    const o = document.createElement('option');
    o.value = openingName;
    o.textContent = openingName[0].toUpperCase() + openingName.slice(1);
    $('opening').appendChild(o);
  }
}

// The chosen opening's stones on this board: kept in place around the centre.
function openingMoves() {
  const moves = openings.get($('opening').value);
  if (!moves) return [];
  const dx = Math.floor(game.width / 2) - 7;
  const dy = Math.floor(game.height / 2) - 7;
  const placed = moves.map((m) => ({ x: m.x + dx, y: m.y + dy }));
  return placed.every((m) => m.x >= 0 && m.y >= 0 && m.x < game.width && m.y < game.height) ? placed : null;
}

function centre() {
  return { x: Math.floor(game.width / 2), y: Math.floor(game.height / 2) };
}

function readBoardControls() {
  const rect = $('rect').checked;
  const side = Number($('size').value);
  const width = rect ? Number($('rect-width').value) : side;
  const height = rect ? Number($('rect-height').value) : side;
  if (![width, height].every((n) => Number.isInteger(n) && n >= 5 && n <= 20)) return null;
  return { width, height };
}

// The size controls show the board in play.
function showBoardSize() {
  const square = game.width === game.height;
  $('rect').checked = !square;
  const option = $('size').querySelector('option[value=rect]');
  option.textContent = `${game.width} × ${game.height}`;
  option.hidden = square;
  $('size').value = square ? String(game.width) : 'rect';
  if (!square) {
    $('rect-width').value = String(game.width);
    $('rect-height').value = String(game.height);
  }
}

// The rule shows in the selector and the page's titles.
function showRule() {
  $('rule').value = game.rule;
  const title = RULES[game.rule].title;
  document.title = `Vostrel – ${title} board`;
  $('subtitle').textContent = `${title} against the engine`;
  $('board').setAttribute('aria-label', `${title} board: arrow keys move the cursor, Enter plays`);
}

// A new game for the engine: the rule first, as the engine takes it when a game starts.
async function startBoard(width, height, rule) {
  game.width = width;
  game.height = height;
  game.rule = rule;
  await link.request(`INFO RULE ${RULES[rule].engineValue}`, 'none');
  await link.request(width === height ? `START ${width}` : `RECTSTART ${width},${height}`, 'ok');
  mirror.moves = [];
  mirror.own = null;
  showBoardSize();
  showRule();
}

async function newGame() {
  const size = readBoardControls();
  if (!size) {
    setStatus('Board sides are 5 to 20.');
    return;
  }
  game.personColour = $('black').value === 'person' ? BLACK : otherColour(BLACK);
  await startBoard(size.width, size.height, $('rule').value);
  const opening = openingMoves();
  if (opening === null) {
    setStatus('The opening does not fit on this board.');
    return;
  }
  game.tree = GameTree.fromMoves($('swap2').value ? [] : opening);
  startClock();
  clearReport();
  clearReview();
  positionChanged();
  ui.swap = null;
  if ($('swap2').value === 'person') {
    ui.swap = 'propose';
    await settle(false);
    setStatus('Swap2: place three stones (Black, White, Black); the engine then chooses its colour or plays White.');
  } else if ($('swap2').value === 'engine') {
    await engineProposes();
  } else {
    await settle(true);
  }
}

// Back to the person's turn; moves at the end of their line go, others stay as the game's continuation.
async function undo() {
  const tree = game.tree;
  do {
    const left = tree.current;
    tree.back();
    if (left.children.length === 0) tree.remove(left);
  } while (tree.current.parent && sideToMove(tree.path()) !== game.personColour);
  clearReport();
  positionChanged();
  await settle(true);
}

function moveNow() {
  if (ui.thinking) link.stopSearch();
  else run(() => engineTurn(performance.now()));
}

async function navigate(step) {
  step(game.tree);
  clearReport();
  positionChanged();
  await settle(false);
}

async function toggleAnalysis() {
  if (ui.analysing) {
    link.stopSearch();
    return;
  }
  if (game.over) return;
  const count = Math.min(Math.max(Math.round(Number($('nbest').value)) || 1, 1), 10);
  const side = sideToMove(game.moves);
  ui.analysing = true;
  ui.reportBase = game.moves.length;
  ui.topMoves.clear();
  ui.report = null;
  ui.solve = null;
  const longest = ui.turnTimeMs.max;
  setStatus(`Analysing for ${colourName(side)}… (Stop ends it; it ends by itself after ${longest / 60000} minutes)`);
  refresh();
  try {
    const answer = await searchHere(game.moves, count, longest);
    setStatus(`Analysis stopped; best for ${colourName(side)}: ${name(answer)}.`);
  } finally {
    ui.analysing = false;
    refresh();
  }
}

// A forced win for the side to move on the board, looked for within the
// chosen time. The engine is idle here (the button waits for every search):
// a YXSOLVE beside a search would only be refused.
async function findForcedWin() {
  if (game.over) return;
  const side = sideToMove(game.moves);
  const { min, max } = ui.solveTimeMs;
  const ms = Math.min(Math.max(Math.round(Number($('solve-s').value) * 1000) || min, min), max);
  const seconds = ms / 1000;
  $('solve-s').value = String(seconds);
  ui.solve = null;
  setStatus(`Looking for a forced win for ${colourName(side)} (at most ${seconds} s)…`);
  refresh();
  await quietSync(game.moves, side);
  const answer = await link.request(`YXSOLVE ${ms}`, 'solve');
  const found = parseSolve(answer);
  if (!found) throw new Error(`the engine answered "${answer}"`);
  let text;
  if (found.kind) {
    text = `${colourName(side)} wins by ${found.kind}: ${pvText(found.line)}`;
  } else {
    const proven = found.noVct ? ' (no VCF and no VCT)' : found.noVcf ? ' (no VCF)' : '';
    text = `No forced win found within ${seconds} s${proven}`;
  }
  ui.solve = { text, line: found.line, side };
  setStatus(`${text}.`);
}

// ---- records ---------------------------------------------------------------

function currentRecord() {
  return recordText(game.tree.mainLine(), game.width, game.height, game.rule);
}

// Loads a record as a game played so far: refereed, and the engine answers when it is its turn.
async function loadText(text) {
  if (text.trim() === '') {
    setStatus('The record box is empty: nothing to load.');
    return;
  }
  let record;
  try {
    record = readRecordText(text, game.width, game.height);
  } catch (err) {
    setStatus(`Record not loaded: ${err.message}.`);
    return;
  }
  const won = firstWin(record.moves, record.rule);
  if (won >= 0 && won < record.moves.length - 1) {
    setStatus(`Record not loaded: the game was won at move ${won + 1}.`);
    return;
  }
  if (record.width !== game.width || record.height !== game.height || record.rule !== game.rule)
    await startBoard(record.width, record.height, record.rule);
  const foul = await firstFoul(record.moves);
  game.tree = GameTree.fromMoves(foul ? record.moves.slice(0, foul.index + 1) : record.moves);
  if (foul) game.tree.current.foul = foul.reason;
  noClock();
  ui.swap = null;
  clearReport();
  clearReview();
  positionChanged();
  await settle(true);
}

// Puts `text` on the clipboard, or says where it is when the browser refuses.
async function toClipboard(text, copied, refused) {
  try {
    await navigator.clipboard.writeText(text);
    setStatus(copied);
  } catch {
    setStatus(refused);
  }
}

async function copyRecord() {
  const text = currentRecord();
  $('record').value = text;
  $('record').select();
  await toClipboard(text, 'Record copied.', 'Record selected: copy it with Ctrl+C.');
}

function saveFile() {
  const url = URL.createObjectURL(new Blob([`${currentRecord()}\n`], { type: 'text/plain' }));
  const a = document.createElement('a');
  a.href = url;
  const file = `${game.rule}-game.txt`;
  a.download = file;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
  setStatus(`Record saved as ${file}.`);
}

async function openFile() {
  const file = $('open').files[0];
  if (!file) return;
  const text = await file.text();
  $('open').value = '';
  $('record').value = text.trim();
  await loadText(text);
}

// A link to the position on the board: the moves to it in the fragment.
async function shareLink() {
  const url = `${location.origin}${location.pathname}#${recordText(game.moves, game.width, game.height, game.rule)}`;
  history.replaceState(null, '', url);
  $('record').value = url;
  await toClipboard(url, 'Link to this position copied.', 'Link to this position in the record box.');
}

function save() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify({
      width: game.width, height: game.height, rule: game.rule, person: game.personColour, tree: game.tree.toJSON(),
    }));
  } catch {
    // no storage for this page: the game lives until the page goes
  }
}

function stored() {
  try {
    const data = JSON.parse(localStorage.getItem(STORAGE_KEY));
    if (data && data.tree && Number.isInteger(data.width) && Number.isInteger(data.height)) return data;
  } catch {
    // nothing usable stored
  }
  return null;
}

// The game to start with: a shared link's, else the one stored, else a new one.
async function firstGame() {
  noClock();
  const shared = decodeURIComponent(location.hash.slice(1));
  if (shared) {
    let record = null;
    try {
      record = readRecordText(shared, game.width, game.height);
    } catch (err) {
      setStatus(`The link's record is not readable: ${err.message}.`);
    }
    if (record) {
      await startBoard(record.width, record.height, record.rule);
      game.tree = GameTree.fromMoves(record.moves);
      positionChanged();
      await settle(false);
      return;
    }
  }
  const data = stored();
  if (data) {
    game.personColour = data.person === BLACK ? BLACK : otherColour(BLACK);
    $('black').value = game.personColour === BLACK ? 'person' : 'engine';
    // A game stored before the other rules is a Renju game.
    await startBoard(data.width, data.height, Object.hasOwn(RULES, String(data.rule)) ? data.rule : DEFAULT_RULE);
    game.tree = GameTree.fromJSON(data.tree);
    positionChanged();
    await settle(false);
    return;
  }
  await newGame();
}

// ---- review ----------------------------------------------------------------

function clearReview() {
  ui.review = null;
  $('mistakes').textContent = '';
  $('graph').toggleAttribute('hidden', true);
}

// Searches every position of the main line; Black's chance after each move
// and the moves that lost the most, each with the engine's better line.
async function review() {
  const line = game.tree.mainLine();
  if (line.length === 0) {
    setStatus('No moves to review.');
    return;
  }
  const ms = fieldTime('review-ms', 1000);
  ui.reviewing = true;
  ui.reviewCancelled = false;
  clearReview();
  const progress = $('review-progress');
  progress.max = line.length + 1;
  progress.value = 0;
  progress.hidden = false;
  const started = performance.now();
  const found = [];  // per position: { chance, pv } (chance null when the search said nothing)
  refresh();
  try {
    for (let k = 0; k <= line.length && !ui.reviewCancelled; ++k) {
      const moves = line.slice(0, k);
      const side = sideToMove(moves);
      setStatus(`Reviewing position ${k} of ${line.length}…`);
      if (winningLine(moves, game.rule)) {
        found.push({ chance: colourOfMove(k - 1) === BLACK ? 1 : 0, pv: [] });
      } else {
        ui.reviewReport = null;
        const answer = await searchHere(moves, 1, ms);
        const r = ui.reviewReport;
        found.push(r ? { chance: blackChance(r.ev, side), pv: r.pv } : { chance: null, pv: [answer] });
      }
      progress.value = k + 1;
    }
  } finally {
    ui.reviewing = false;
    progress.hidden = true;
    // A cancel that came between two searches must not stop the next one.
    link.stopWanted = false;
  }
  if (ui.reviewCancelled) {
    setStatus('Review cancelled.');
    return;
  }
  // A foul ends the game for White.
  if (game.tree.mainLineNode(line.length).foul) found[line.length] = { chance: 0, pv: [] };
  let last = 0.5;
  const chances = found.map((f) => (last = f.chance ?? last));
  const mistakes = [];
  for (let k = 1; k <= line.length; ++k) {
    const mover = colourOfMove(k - 1);
    const forMover = (c) => (mover === BLACK ? c : 1 - c);
    const loss = forMover(chances[k - 1]) - forMover(chances[k]);
    const better = found[k - 1].pv;
    if (loss >= MISTAKE_LOSS && better.length > 0 && !sameSquare(better[0], line[k - 1])) mistakes.push({ k, loss, better });
  }
  mistakes.sort((a, b) => b.loss - a.loss);
  mistakes.length = Math.min(mistakes.length, MOST_MISTAKES);
  mistakes.sort((a, b) => a.k - b.k);
  ui.review = { chances: chances.slice(1), mistakes, count: line.length };
  const seconds = ((performance.now() - started) / 1000).toFixed(1);
  $('review').dataset.seconds = seconds;
  setStatus(`Review done in ${seconds} s: ${mistakes.length} ${mistakes.length === 1 ? 'mistake' : 'mistakes'} marked.`);
  showReview();
}

function showReview() {
  const r = ui.review;
  if (!r) return;
  const list = $('mistakes');
  list.textContent = '';
  for (const m of r.mistakes) {
    const item = document.createElement('li');
    const mover = colourName(colourOfMove(m.k - 1));
    item.dataset.move = String(m.k);
    item.textContent = `${m.k}. ${mover} ${name(game.tree.mainLineNode(m.k).move)} lost ${Math.round(m.loss * 100)} %; ` +
      `better ${name(m.better[0])} (${m.better.slice(0, 8).map(name).join(' ')})`;
    list.appendChild(item);
  }
  $('graph').toggleAttribute('hidden', false);
  refreshGraph();
}

function refreshGraph() {
  const r = ui.review;
  if (!r) return;
  const onMain = game.tree.branchOf() === null;
  drawGraph($('graph'), r.chances, new Set(r.mistakes.map((m) => m.k)), onMain ? game.moves.length : 0);
}

// ---- the analysis panel ----------------------------------------------------

function clearReport() {
  ui.report = null;
  ui.topMoves.clear();
}

function onReport(line) {
  const report = parseReport(line, game.width);
  if (!report) return;
  if (ui.reviewing || ui.judging) {
    if (report.multipv === 1) ui.reviewReport = report;
    return;
  }
  if (report.multipv === 1) ui.report = report;
  if (ui.analysing && report.pv.length > 0) ui.topMoves.set(report.multipv, report);
  refreshPanel();
  if ($('show-pv').checked || ui.analysing) refreshBoard();
}

function pvText(pv) {
  return pv.map(name).join(' ');
}

function refreshPanel() {
  const r = ui.report;
  const side = colourOfMove(ui.reportBase);
  $('r-depth').textContent = r ? r.depth : '–';
  const bound = r && r.bound === 'lowerbound' ? ' or more' : r && r.bound === 'upperbound' ? ' or less' : '';
  $('r-ev').textContent = r ? `${evText(r.ev, side)}${bound}` : '–';
  $('r-nodes').textContent = r ? r.nodes : '–';
  $('r-speed').textContent = r ? `${r.speed} n/ms` : '–';
  const ahead = pvAhead();
  $('r-pv').textContent = ahead.length ? pvText(ahead) : '–';
  $('eval-words').textContent = r ? evWords(r.ev, side) : '–';
  $('solve-result').textContent = ui.solve ? ui.solve.text : '';
  const chance = r ? blackChance(r.ev, side) : 0.5;
  $('eval-black').style.width = `${Math.round(chance * 100)}%`;
  $('eval-black').parentElement.title = r ? `Black ${Math.round(chance * 100)} %, White ${100 - Math.round(chance * 100)} %` : '';
  $('eval-black').parentElement.classList.toggle('unknown', !r);
  const list = $('top-moves');
  list.textContent = '';
  for (const [, t] of [...ui.topMoves.entries()].sort((a, b) => a[0] - b[0])) {
    const item = document.createElement('li');
    item.textContent = `${name(t.pv[0])}  ${evText(t.ev, side)}  (${pvText(t.pv.slice(1, 6))})`;
    list.appendChild(item);
  }
}

// The part of the reported line still ahead of the board: the moves already
// played from it are no longer shown.
function pvAhead() {
  if (!ui.report) return [];
  const pv = ui.report.pv;
  let k = 0;
  while (k < pv.length && ui.reportBase + k < game.moves.length && sameSquare(pv[k], game.moves[ui.reportBase + k])) ++k;
  if (ui.reportBase + k !== game.moves.length) return [];
  return pv.slice(k);
}

function refreshBoard() {
  // A forced win asked for is shown in place of the engine's line.
  const solveLine = ui.solve && ui.solve.line.length > 0 ? ui.solve.line : null;
  const ahead = solveLine ?? pvAhead();
  const showPv = (solveLine !== null || $('show-pv').checked) && ahead.length > 0;
  const candidates = ui.analysing || ui.topMoves.size > 0
    ? [...ui.topMoves.entries()].map(([rank, t]) => ({ ...t.pv[0], rank, label: evShort(t.ev, colourOfMove(ui.reportBase)) }))
    : [];
  view.render({
    width: game.width,
    height: game.height,
    moves: game.moves,
    showNumbers: $('numbers').checked,
    forbidden: game.over ? (game.over.foul ? [game.over.foul] : []) : game.forbidden,
    fiveLine: game.over ? game.over.line : [],
    pv: showPv ? { moves: ahead, first: sideToMove(game.moves), firstNumber: game.moves.length + 1 } : null,
    candidates: showPv ? [] : candidates,
    cursor: ui.cursor,
  });
}

function refresh() {
  refreshBoard();
  refreshPanel();
  const idle = ui.connected && ui.working === 0 && !ui.thinking && !ui.analysing && !ui.reviewing;
  const tree = game.tree;
  $('new-game').disabled = !idle;
  $('undo').disabled = !idle || game.moves.length === 0;
  $('move-now').disabled = !(ui.thinking || (idle && !game.over && sideToMove(game.moves) === engineColour()));
  $('analyse').disabled = !ui.connected || ui.thinking || ui.reviewing || (!ui.analysing && game.over !== null);
  $('analyse').textContent = ui.analysing ? 'Stop' : 'Analyse';
  $('analyse').classList.toggle('active', ui.analysing);
  $('solve').disabled = !idle || game.over !== null;
  for (const id of ['load', 'save', 'share']) $(id).disabled = !idle;
  $('swap-choice').hidden = ui.swap !== 'choose';
  for (const id of ['swap-black', 'swap-white', 'swap-add']) $(id).disabled = !idle;
  $('resign').disabled = $('offer-draw').disabled = !idle || game.over !== null || game.moves.length === 0;
  $('open').disabled = !idle;
  $('first').disabled = $('back').disabled = !idle || !tree.current.parent;
  $('forward').disabled = $('last').disabled = !idle || tree.current.children.length === 0;
  const inBranch = tree.branchOf() !== null;
  for (const id of ['main-line', 'promote', 'delete-branch']) $(id).disabled = !idle || !inBranch;
  $('review').disabled = !(idle || ui.reviewing) || tree.root.children.length === 0;
  $('review').textContent = ui.reviewing ? 'Cancel review' : 'Review game';
  renderMoveList($('moves'), tree, game.height, new Set((ui.review?.mistakes ?? []).map((m) => tree.mainLineNode(m.k).id)));
  refreshGraph();
  const result = $('result');
  result.hidden = game.over === null;
  result.textContent = game.over ? game.over.text : '';
  document.body.dataset.state = !ui.connected ? 'offline' : ui.thinking ? 'thinking'
    : ui.analysing ? 'analysing' : ui.reviewing ? 'reviewing' : ui.working > 0 ? 'working' : 'idle';
}

// ---- start -----------------------------------------------------------------

const CURSOR_STEPS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

// On the board the arrow keys move the cursor and Enter or Space plays there.
function boardKey(event) {
  const step = CURSOR_STEPS[event.key];
  const c = ui.cursor ?? centre();
  if (step) {
    ui.cursor = { x: Math.min(Math.max(c.x + step[0], 0), game.width - 1), y: Math.min(Math.max(c.y + step[1], 0), game.height - 1) };
  } else if (event.key === 'Enter' || event.key === ' ') {
    const clickAt = performance.now();
    run(() => onPoint(c.x, c.y, clickAt));
  } else {
    return false;
  }
  ui.cursor = ui.cursor ?? c;
  $('board').setAttribute('aria-label', `${RULES[game.rule].title} board, cursor at ${name(ui.cursor)}`);
  refreshBoard();
  return true;
}

const KEYS = {
  ArrowLeft: (t) => t.back(),
  ArrowRight: (t) => t.forward(),
  Home: (t) => t.first(),
  End: (t) => t.last(),
};

function wire() {
  for (let n = 5; n <= 20; ++n) {
    const o = document.createElement('option');
    o.value = String(n);
    o.textContent = `${n} × ${n}`;
    if (n === 15) o.selected = true;
    $('size').appendChild(o);
  }
  const rect = document.createElement('option');
  rect.value = 'rect';
  rect.hidden = true;
  $('size').appendChild(rect);
  $('size').addEventListener('change', () => {
    $('rect').checked = $('size').value === 'rect';
  });
  $('rect').addEventListener('change', () => {
    if (!$('rect').checked && $('size').value === 'rect') $('size').value = '15';
  });
  const action = (f) => () => run(f);
  $('new-game').addEventListener('click', action(newGame));
  $('undo').addEventListener('click', action(undo));
  $('move-now').addEventListener('click', moveNow);
  $('resign').addEventListener('click', action(resign));
  $('swap-black').addEventListener('click', action(() => swapChoice(BLACK)));
  $('swap-white').addEventListener('click', action(() => swapChoice(otherColour(BLACK))));
  $('swap-add').addEventListener('click', action(() => swapChoice('add')));
  $('offer-draw').addEventListener('click', action(offerDraw));
  setInterval(tick, CLOCK_TICK_MS);
  $('analyse').addEventListener('click', () => (ui.analysing ? toggleAnalysis() : run(toggleAnalysis)));
  $('solve').addEventListener('click', action(findForcedWin));
  $('load').addEventListener('click', action(() => loadText($('record').value)));
  $('copy').addEventListener('click', action(copyRecord));
  $('save').addEventListener('click', saveFile);
  $('open').addEventListener('change', action(openFile));
  $('share').addEventListener('click', action(shareLink));
  $('numbers').addEventListener('change', refreshBoard);
  $('show-pv').addEventListener('change', refreshBoard);
  $('first').addEventListener('click', action(() => navigate(KEYS.Home)));
  $('back').addEventListener('click', action(() => navigate(KEYS.ArrowLeft)));
  $('forward').addEventListener('click', action(() => navigate(KEYS.ArrowRight)));
  $('last').addEventListener('click', action(() => navigate(KEYS.End)));
  $('main-line').addEventListener('click', action(() => navigate((t) => t.toMainLine())));
  $('promote').addEventListener('click', action(() => navigate((t) => t.promote())));
  $('delete-branch').addEventListener('click', action(() => navigate((t) => t.deleteBranch())));
  $('moves').addEventListener('click', (event) => {
    const id = event.target.dataset.id;
    const node = id === undefined ? null : game.tree.byId.get(Number(id));
    if (node) run(() => navigate((t) => t.goTo(node)));
  });
  // A mouse click leaves the focus where it was: the arrow keys keep stepping through the moves.
  $('board').addEventListener('mousedown', (event) => event.preventDefault());
  $('board').addEventListener('blur', () => {
    ui.cursor = null;
    refreshBoard();
  });
  document.addEventListener('keydown', (event) => {
    if (event.target === $('board') && boardKey(event)) {
      event.preventDefault();
      return;
    }
    const step = KEYS[event.key];
    if (!step || event.target.closest('input, textarea, select')) return;
    event.preventDefault();
    run(() => navigate(step));
  });
  $('review').addEventListener('click', () => {
    if (ui.reviewing) {
      ui.reviewCancelled = true;
      link.stopSearch();
    } else {
      run(review);
    }
  });
  $('graph').addEventListener('click', (event) => {
    if (!ui.review) return;
    const k = moveAt($('graph'), event, ui.review.count);
    run(() => navigate((t) => t.goTo(t.mainLineNode(k))));
  });
  $('mistakes').addEventListener('click', (event) => {
    const item = event.target.closest('li');
    // The position the mistake was played in, where the better move applies.
    if (item) run(() => navigate((t) => t.goTo(t.mainLineNode(Number(item.dataset.move) - 1))));
  });
}

async function start() {
  wire();
  refresh();
  try {
    const ready = await link.connect();
    ui.turnTimeMs = ready.turnTimeMs;
    ui.solveTimeMs = ready.solveTimeMs;
    $('solve-s').min = String(ui.solveTimeMs.min / 1000);
    $('solve-s').max = String(ui.solveTimeMs.max / 1000);
    if (ready.engine) {
      const { hashMb, threads } = ready.engine;
      $('engine-info').textContent = `This page's engine: ${hashMb} MiB hash table, ${threads} ${threads === 1 ? 'thread' : 'threads'}.`;
    }
    for (const id of ['turn-ms', 'review-ms']) {
      $(id).min = String(ui.turnTimeMs.min);
      $(id).max = String(ui.turnTimeMs.max);
    }
  } catch (err) {
    $('limit').textContent = err.message;
    $('limit').hidden = false;
    setStatus('No engine for this page.');
    return;
  }
  ui.connected = true;
  await loadOpenings();
  await link.request('INFO SHOW_DETAIL 1', 'none');
  await run(firstGame);
}

start().catch(showError);
