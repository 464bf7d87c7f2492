'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { filterMessage, MAX_MESSAGE_BYTES, SOLVE_TIME_MS } = require('../lib/command_filter');

const BOARD15 = { width: 15, height: 15 };

test('allowed commands pass in their plain form', () => {
  const cases = [
    ['START 15', ['START 15']],
    ['start 5', ['START 5']],
    ['  START   20  ', ['START 20']],
    ['RECTSTART 20,5', ['RECTSTART 20,5']],
    ['rectstart 7 , 9', ['RECTSTART 7,9']],
    ['BEGIN', ['BEGIN']],
    ['TURN 7,7', ['TURN 7,7']],
    ['turn 14,0', ['TURN 14,0']],
    ['TAKEBACK 0,14', ['TAKEBACK 0,14']],
    ['RESTART', ['RESTART']],
    ['INFO TIMEOUT_TURN 300', ['INFO TIMEOUT_TURN 300']],
    ['info timeout_turn 600000', ['INFO TIMEOUT_TURN 600000']],
    ['INFO SHOW_DETAIL 1', ['INFO SHOW_DETAIL 1']],
    ['SWAP2BOARD\nDONE', ['SWAP2BOARD', 'DONE']],
    ['swap2board\n7,7\n8,8\n 9 , 9 \ndone', ['SWAP2BOARD', '7,7', '8,8', '9,9', 'DONE']],
    ['INFO TIMEOUT_MATCH 180000', ['INFO TIMEOUT_MATCH 180000']],
    ['INFO TIME_LEFT 0', ['INFO TIME_LEFT 0']],
    ['info time_increment 2000', ['INFO TIME_INCREMENT 2000']],
    ['YXNBEST 3', ['YXNBEST 3']],
    ['YXSHOWFORBID', ['YXSHOWFORBID']],
    ['YXSTOP', ['YXSTOP']],
    ['END', ['END']],
    ['BOARD\n7,7,2\n8,8,1\nDONE', ['BOARD', '7,7,2', '8,8,1', 'DONE']],
    ['board\r\n0,0,1\r\ndone\r\n', ['BOARD', '0,0,1', 'DONE']],
    ['BOARD\nDONE', ['BOARD', 'DONE']],
  ];
  for (const [message, lines] of cases) {
    const verdict = filterMessage(message, BOARD15);
    assert.strictEqual(verdict.ok, true, `${JSON.stringify(message)}: ${verdict.reason}`);
    assert.deepStrictEqual(verdict.lines, lines, JSON.stringify(message));
  }
});

test('START and RECTSTART report the new board, which bounds later coordinates', () => {
  assert.deepStrictEqual(filterMessage('RECTSTART 20,6', BOARD15).board, { width: 20, height: 6 });
  const wide = { width: 20, height: 6 };
  assert.strictEqual(filterMessage('TURN 19,5', wide).ok, true);
  assert.strictEqual(filterMessage('TURN 5,6', wide).ok, false);
  assert.strictEqual(filterMessage('BOARD\n19,0,1\nDONE', wide).ok, true);
  assert.strictEqual(filterMessage('BOARD\n0,6,1\nDONE', wide).ok, false);
});

test('everything else is refused with a reason', () => {
  const cases = [
    // files, databases and settings the page has no business with
    'YXSETDATABASE /etc/passwd',
    'YXQUERYDATABASEALL',
    'INFO FOLDER /tmp',
    'INFO USEDATABASE 1',
    'INFO MAX_MEMORY 1',
    'INFO THREAD_NUM 64',
    'INFO HASH_SIZE 99999999',
    'PARAMS 1,2,3',
    'SWAP2BOARD', 'SWAP2BOARD\n7,7\nDONE', 'SWAP2BOARD\n7,7\n7,7\n8,8\nDONE', 'SWAP2BOARD\n7,7\n8,8\n15,7\nDONE',
    'ABOUT',
    'PLAY 7,7',
    'YXBOARD\n7,7,1\nDONE',
    // bad sizes and coordinates
    'START 4', 'START 21', 'START', 'START 15 15', 'START 0x0f', 'START -15', 'START 1e1',
    'RECTSTART 15', 'RECTSTART 4,15', 'RECTSTART 15,21',
    'TURN 15,7', 'TURN 7,15', 'TURN -1,7', 'TURN 7', 'TURN 7,7,7', 'TURN a,b', 'TAKEBACK',
    // clocks and counts out of bounds
    'INFO TIMEOUT_TURN 0', 'INFO TIMEOUT_TURN 99', 'INFO TIMEOUT_TURN 600001', 'INFO TIMEOUT_TURN 86400000',
    'INFO TIMEOUT_TURN 86400001', 'INFO TIMEOUT_TURN -5',
    // a game clock beyond five hours, an increment beyond a minute
    'INFO TIME_LEFT 18000001', 'INFO TIME_LEFT 2147483648', 'INFO TIMEOUT_MATCH -1', 'INFO TIME_INCREMENT 60001',
    'INFO SHOW_DETAIL 2', 'INFO TIMEOUT_TURN', 'YXNBEST 0', 'YXNBEST 11', 'YXNBEST', 'YXNBEST 2,3',
    // arguments where none belong, several commands, broken blocks
    'BEGIN 7,7', 'YXSTOP now', 'END please', 'BEGIN\nEND', 'TURN 7,7\nTURN 8,8',
    'BOARD', 'BOARD\n7,7,1', 'BOARD\n7,7,3\nDONE', 'BOARD\n7,7,1\n7,7,2\nDONE', 'BOARD\n7,7\nDONE',
    'BOARD\n7,7,1\nEND\nDONE', 'BOARD 1\nDONE',
    // not text a protocol line can hold
    'TURN 7,7\u0000', 'START 15\u00a0', 'TURN 7,7\tTURN', '',
  ];
  for (const message of cases) {
    const verdict = filterMessage(message, BOARD15);
    assert.strictEqual(verdict.ok, false, `${JSON.stringify(message)} passed as ${JSON.stringify(verdict.lines)}`);
    assert.ok(verdict.reason.length > 0, JSON.stringify(message));
  }
});

test('YXSOLVE passes with a time within bounds, rebuilt from the number', () => {
  const { min, max } = SOLVE_TIME_MS;
  const bounds = new RegExp(`YXSOLVE needs a time ${min}\\.\\.${max} ms`);
  // [message, the line the engine gets, or null when refused]
  const cases = [
    // good
    [`YXSOLVE ${min}`, `YXSOLVE ${min}`],
    ['yxsolve 3000', 'YXSOLVE 3000'],
    ['  YXSOLVE   2500  ', 'YXSOLVE 2500'],
    ['YXSOLVE 00500', 'YXSOLVE 500'],
    [`YXSOLVE ${max}`, `YXSOLVE ${max}`],
    // too long or too short
    [`YXSOLVE ${max + 1}`, null],
    ['YXSOLVE 3600000', null],
    ['YXSOLVE 9999999999', null],
    [`YXSOLVE ${min - 1}`, null],
    ['YXSOLVE 0', null],
    // malformed
    ['YXSOLVE', null],
    ['YXSOLVE -100', null],
    ['YXSOLVE 1e4', null],
    ['YXSOLVE 0x400', null],
    ['YXSOLVE 2000.5', null],
    ['YXSOLVE 2000 3000', null],
    ['YXSOLVE 2000,3000', null],
    ['YXSOLVE two', null],
    ['YXSOLVE 2000\nYXSOLVE 2000', null],
    ['YXSOLVE 99999999999', null],
  ];
  for (const [message, line] of cases) {
    const verdict = filterMessage(message, BOARD15);
    if (line === null) {
      assert.strictEqual(verdict.ok, false, `${JSON.stringify(message)} passed as ${JSON.stringify(verdict.lines)}`);
      if (message.startsWith('YXSOLVE') && !message.includes('\n')) assert.match(verdict.reason, bounds, JSON.stringify(message));
    } else {
      assert.strictEqual(verdict.ok, true, `${JSON.stringify(message)}: ${verdict.reason}`);
      assert.deepStrictEqual(verdict.lines, [line], JSON.stringify(message));
    }
  }
});

test('INFO RULE passes for freestyle, standard and Renju only, rebuilt from the number', () => {
  // [message, the line the engine gets, or null when refused]
  const cases = [
    ['INFO RULE 0', 'INFO RULE 0'],
    ['info rule 1', 'INFO RULE 1'],
    ['  INFO   RULE   4 ', 'INFO RULE 4'],
    ['INFO RULE 04', 'INFO RULE 4'],
    // rules the engine does not play, and the other bits of the manager's value
    ['INFO RULE 2', null],
    ['INFO RULE 3', null],
    ['INFO RULE 5', null],
    ['INFO RULE 8', null],
    ['INFO RULE 12', null],
    ['INFO RULE 4294967296', null],
    // malformed
    ['INFO RULE', null],
    ['INFO RULE -4', null],
    ['INFO RULE 0x4', null],
    ['INFO RULE 4.0', null],
    ['INFO RULE 4 1', null],
    ['INFO RULE renju', null],
    ['INFO RULE 4\nINFO RULE 4', null],
  ];
  for (const [message, line] of cases) {
    const verdict = filterMessage(message, BOARD15);
    if (line === null) {
      assert.strictEqual(verdict.ok, false, `${JSON.stringify(message)} passed as ${JSON.stringify(verdict.lines)}`);
      assert.ok(verdict.reason.length > 0, JSON.stringify(message));
    } else {
      assert.strictEqual(verdict.ok, true, `${JSON.stringify(message)}: ${verdict.reason}`);
      assert.deepStrictEqual(verdict.lines, [line], JSON.stringify(message));
    }
  }
  // The reason names what is played.
  assert.match(filterMessage('INFO RULE 2', BOARD15).reason, /INFO RULE 0 \(freestyle\), 1 \(standard\) or 4 \(Renju\)/);
});

test('message size: a full board passes, one byte over the limit does not', () => {
  const stones = [];
  for (let x = 0; x < 20; ++x) for (let y = 0; y < 20; ++y) stones.push(`${x},${y},${(x + y) % 2 + 1}`);
  const full = ['BOARD', ...stones, 'DONE'].join('\n');
  assert.ok(Buffer.byteLength(full) <= MAX_MESSAGE_BYTES);
  assert.strictEqual(filterMessage(full, { width: 20, height: 20 }).ok, true);

  const padded = 'YXSTOP' + ' '.repeat(MAX_MESSAGE_BYTES - 6);
  assert.strictEqual(filterMessage(padded, BOARD15).ok, true);
  const over = padded + ' ';
  const verdict = filterMessage(over, BOARD15);
  assert.strictEqual(verdict.ok, false);
  assert.match(verdict.reason, /longer than/);
});
