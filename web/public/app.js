// The page: the game, the engine's side of it and the analysis panel.
import { BoardView } from './board_view.js';
import { EngineLink } from './engine_link.js';
import {
  BLACK, WHITE, colourOfMove, firstWin, formatRecord, otherColour, parseForbid, parseRecord,
  parseReport, sideToMove, squareName, winningLine,
} from './game.js';

const $ = (id) => document.getElementById(id);

const game = {
  width: 15,
  height: 15,
  moves: [],
  personColour: BLACK,
  over: null,          // { text, line }
  forbidden: [],       // Black's forbidden points in the current position
};

// What the engine holds: its stones and the colour it plays as "own".
const mirror = { moves: [], own: null, multipv: 1, turnMs: null };

const ui = {
  working: 0,          // page actions under way (engine requests pending)
  clickAt: null,       // performance.now() of the click the engine answers next
  thinking: false,     // a play search runs
  analysing: false,
  connected: false,
  report: null,
  reportBase: 0,       // stones on the board when the reported search began
  topMoves: new Map(), // multipv index -> report
  turnTimeMs: null,    // { min, max } the server passes for one move, analysis included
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
  await setTurnTime(turnTime());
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

async function refreshForbidden() {
  const line = await link.request('YXSHOWFORBID', 'forbid');
  game.forbidden = parseForbid(line);
}

// ---- the game --------------------------------------------------------------

// The time per move asked for, within what the server passes; the field shows
// the time used when it was out of bounds.
function turnTime() {
  const ms = Math.round(Number($('turn-ms').value));
  const { min, max } = ui.turnTimeMs;
  const used = Number.isFinite(ms) ? Math.min(Math.max(ms, min), max) : 1000;
  if (used !== ms) $('turn-ms').value = String(used);
  return used;
}

function boardFull() {
  return game.moves.length >= game.width * game.height;
}

function checkEnd() {
  const line = winningLine(game.moves);
  if (line) {
    const winner = colourOfMove(game.moves.length - 1);
    const who = winner === game.personColour ? 'You win' : 'The engine wins';
    game.over = { text: `${who}: five for ${colourName(winner)} after ${game.moves.length} moves.`, line };
  } else if (boardFull()) {
    game.over = { text: 'Draw: the board is full.', line: [] };
  }
  return game.over !== null;
}

async function engineTurn() {
  // From the person's click (or from now) to the engine's stone on the board.
  const since = ui.clickAt ?? performance.now();
  ui.clickAt = null;
  ui.thinking = true;
  ui.reportBase = game.moves.length;
  ui.topMoves.clear();
  setStatus(`The engine (${colourName(engineColour())}) is thinking…`);
  refresh();
  try {
    const answer = await searchMove(game.moves);
    if (game.moves.some((m) => sameSquare(m, answer))) throw new Error(`the engine answered a taken point ${answer.x},${answer.y}`);
    game.moves.push(answer);
    ui.thinking = false;
    // The stone shows at once; the forbidden points follow.
    refresh();
    const answerMs = Math.round(performance.now() - since);
    $('status').dataset.answerMs = String(answerMs);
    if (!checkEnd()) {
      await refreshForbidden();
      setStatus(`The engine played ${squareName(answer.x, answer.y, game.height)} (${(answerMs / 1000).toFixed(2)} s). Your move (${colourName(game.personColour)}).`);
    }
  } finally {
    ui.thinking = false;
    refresh();
  }
}

async function afterPositionChange() {
  game.over = null;
  game.forbidden = [];
  if (game.moves.length > 0 && checkEnd()) {
    refresh();
    return;
  }
  if (sideToMove(game.moves) === engineColour()) {
    await engineTurn();
    return;
  }
  await quietSync(game.moves, null);
  await refreshForbidden();
  setStatus(`Your move (${colourName(game.personColour)}).`);
  refresh();
}

function busy() {
  return ui.working > 0 || ui.thinking || ui.analysing || !ui.connected;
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

async function onPoint(x, y, clickAt) {
  if (game.over) {
    setStatus('The game is over: start a new game, undo, or load a record.');
    return;
  }
  if (sideToMove(game.moves) !== game.personColour) return;
  if (game.moves.some((m) => m.x === x && m.y === y)) return;
  const name = squareName(x, y, game.height);
  if (game.personColour === BLACK && game.forbidden.some((f) => f.x === x && f.y === y)) {
    setStatus(`${name} is a forbidden point for Black.`);
    return;
  }
  ui.clickAt = clickAt;
  game.moves.push({ x, y });
  game.forbidden = [];
  if (checkEnd()) {
    refresh();
    return;
  }
  await engineTurn();
}

async function newGame() {
  const rect = $('rect').checked;
  const side = Number($('size').value);
  const width = rect ? Number($('rect-width').value) : side;
  const height = rect ? Number($('rect-height').value) : side;
  if (![width, height].every((n) => Number.isInteger(n) && n >= 5 && n <= 20)) {
    setStatus('Board sides are 5 to 20.');
    return;
  }
  game.width = width;
  game.height = height;
  game.personColour = $('black').value === 'person' ? BLACK : WHITE;
  game.moves = [];
  clearReport();
  await link.request(width === height ? `START ${width}` : `RECTSTART ${width},${height}`, 'ok');
  mirror.moves = [];
  mirror.own = null;
  await afterPositionChange();
}

async function undo() {
  if (game.moves.length === 0) return;
  // Back to the person's turn: the engine's answer and the person's move.
  do game.moves.pop();
  while (game.moves.length > 0 && sideToMove(game.moves) !== game.personColour);
  clearReport();
  await afterPositionChange();
}

function moveNow() {
  if (ui.thinking) link.stopSearch();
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
  const longest = ui.turnTimeMs.max;
  setStatus(`Analysing for ${colourName(side)}… (Stop ends it; it ends by itself after ${longest / 60000} minutes)`);
  refresh();
  try {
    await quietSync(game.moves, side);
    await setTurnTime(longest);
    const answer = await link.request(`YXNBEST ${count}`, 'move');
    mirror.multipv = count;
    // The analysis leaves its move on the engine's board: take it off.
    await link.request(`TAKEBACK ${answer.x},${answer.y}`, 'ok');
    setStatus(`Analysis stopped; best for ${colourName(side)}: ${squareName(answer.x, answer.y, game.height)}.`);
  } finally {
    ui.analysing = false;
    refresh();
  }
}

async function loadRecord() {
  let moves;
  try {
    moves = parseRecord($('record').value, game.width, game.height);
  } catch (err) {
    setStatus(`Record not loaded: ${err.message}.`);
    return;
  }
  const won = firstWin(moves);
  if (won >= 0 && won < moves.length - 1) {
    setStatus(`Record not loaded: the game was won at move ${won + 1}.`);
    return;
  }
  game.moves = moves;
  clearReport();
  await afterPositionChange();
}

async function copyRecord() {
  const text = formatRecord(game.moves, game.height);
  $('record').value = text;
  $('record').select();
  try {
    await navigator.clipboard.writeText(text);
    setStatus('Record copied.');
  } catch {
    setStatus('Record selected: copy it with Ctrl+C.');
  }
}

// ---- the analysis panel ----------------------------------------------------

function clearReport() {
  ui.report = null;
  ui.topMoves.clear();
}

function onReport(line) {
  const report = parseReport(line, game.width);
  if (!report) return;
  if (report.multipv === 1) ui.report = report;
  if (ui.analysing && report.pv.length > 0) ui.topMoves.set(report.multipv, report);
  refreshPanel();
  if ($('show-pv').checked || ui.analysing) refreshBoard();
}

function pvText(pv) {
  return pv.map((m) => squareName(m.x, m.y, game.height)).join(' ');
}

function refreshPanel() {
  const r = ui.report;
  $('r-depth').textContent = r ? r.depth : '–';
  $('r-ev').textContent = r ? `${r.ev}${r.bound === 'lowerbound' ? '+' : r.bound === 'upperbound' ? '−' : ''}` : '–';
  $('r-nodes').textContent = r ? r.nodes : '–';
  $('r-speed').textContent = r ? `${r.speed} n/ms` : '–';
  $('r-pv').textContent = r && r.pv.length ? pvText(r.pv) : '–';
  const list = $('top-moves');
  list.textContent = '';
  for (const [, t] of [...ui.topMoves.entries()].sort((a, b) => a[0] - b[0])) {
    const item = document.createElement('li');
    item.textContent = `${squareName(t.pv[0].x, t.pv[0].y, game.height)}  ev ${t.ev}  (${pvText(t.pv.slice(1, 6))})`;
    list.appendChild(item);
  }
}

// The part of the reported line still ahead of the board: the engine's own
// answer, once played, is no longer drawn.
function pvAhead() {
  if (!ui.report) return [];
  const pv = ui.report.pv;
  let k = 0;
  while (k < pv.length && ui.reportBase + k < game.moves.length && sameSquare(pv[k], game.moves[ui.reportBase + k])) ++k;
  if (ui.reportBase + k !== game.moves.length) return [];
  return pv.slice(k);
}

function refreshBoard() {
  const ahead = pvAhead();
  const showPv = $('show-pv').checked && ahead.length > 0;
  const candidates = ui.analysing || ui.topMoves.size > 0
    ? [...ui.topMoves.entries()].map(([rank, t]) => ({ ...t.pv[0], rank, label: t.ev }))
    : [];
  view.render({
    width: game.width,
    height: game.height,
    moves: game.moves,
    showNumbers: $('numbers').checked,
    forbidden: game.over ? [] : game.forbidden,
    fiveLine: game.over ? game.over.line : [],
    pv: showPv ? { moves: ahead, first: sideToMove(game.moves) } : null,
    candidates: showPv ? [] : candidates,
  });
}

function refresh() {
  refreshBoard();
  refreshPanel();
  const idle = ui.connected && ui.working === 0 && !ui.thinking && !ui.analysing;
  $('new-game').disabled = !idle;
  $('undo').disabled = !idle || game.moves.length === 0;
  $('move-now').disabled = !ui.thinking;
  $('analyse').disabled = !ui.connected || ui.thinking || (!ui.analysing && game.over !== null);
  $('analyse').textContent = ui.analysing ? 'Stop' : 'Analyse';
  $('analyse').classList.toggle('active', ui.analysing);
  $('load').disabled = !idle;
  const result = $('result');
  result.hidden = game.over === null;
  result.textContent = game.over ? game.over.text : '';
  document.body.dataset.state = !ui.connected ? 'offline' : ui.thinking ? 'thinking'
    : ui.analysing ? 'analysing' : ui.working > 0 ? 'working' : 'idle';
}

// ---- start -----------------------------------------------------------------

function wire() {
  for (let n = 5; n <= 20; ++n) {
    const o = document.createElement('option');
    o.value = String(n);
    o.textContent = `${n} × ${n}`;
    if (n === 15) o.selected = true;
    $('size').appendChild(o);
  }
  const guarded = (f) => () => (f === toggleAnalysis && ui.analysing ? f() : run(f));
  $('new-game').addEventListener('click', guarded(newGame));
  $('undo').addEventListener('click', guarded(undo));
  $('move-now').addEventListener('click', moveNow);
  $('analyse').addEventListener('click', guarded(toggleAnalysis));
  $('load').addEventListener('click', guarded(loadRecord));
  $('copy').addEventListener('click', guarded(copyRecord));
  $('numbers').addEventListener('change', refreshBoard);
  $('show-pv').addEventListener('change', refreshBoard);
}

async function start() {
  wire();
  refresh();
  try {
    const ready = await link.connect();
    ui.turnTimeMs = ready.turnTimeMs;
    $('turn-ms').min = String(ui.turnTimeMs.min);
    $('turn-ms').max = String(ui.turnTimeMs.max);
  } catch (err) {
    $('limit').textContent = err.message;
    $('limit').hidden = false;
    setStatus('No engine for this page.');
    return;
  }
  ui.connected = true;
  await link.request('INFO SHOW_DETAIL 1', 'none');
  await run(newGame);
}

start().catch(showError);
