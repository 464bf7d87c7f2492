'use strict';
// Going through games on the page: the move list, branches, records kept and
// shared, and the review.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { OUTPUT_DIR, WAIT, skip, openBoard, stoneCount, point, idle, loadRecord } = require('./browser');

const moveTexts = (page) => page.locator('#moves .move').allTextContents();
const current = (page) => page.locator('#moves .move.current').textContent();
const branches = (page) => page.locator('#moves .branch').count();

async function mainLine(page) {
  await page.click('#copy');
  return page.inputValue('#record');
}

// A key on the page, not in a field.
async function press(page, key) {
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press(key);
  await idle(page);
}

test('stepping through a game and its branches', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', '300');
  const record = 'f8a1g8o1h10a15h9o15n2b2';
  await loadRecord(page, record);
  assert.deepStrictEqual(await moveTexts(page), ['1. f8', '2. a1', '3. g8', '4. o1', '5. h10', '6. a15', '7. h9', '8. o15', '9. n2', '10. b2']);

  await t.test('buttons, keys and the list go to positions; the forbidden points follow', async () => {
    // [how, stones after, current move, h8 forbidden for Black there]
    const steps = [
      [() => press(page, 'ArrowLeft'), 9, '9. n2', true],
      [() => page.click('#back').then(() => idle(page)), 8, '8. o15', true],
      [() => press(page, 'Home'), 0, null, false],
      [() => press(page, 'ArrowRight'), 1, '1. f8', false],
      [() => page.click('#last').then(() => idle(page)), 10, '10. b2', true],
      [() => page.click('#first').then(() => idle(page)), 0, null, false],
      [() => page.click('#forward').then(() => idle(page)), 1, '1. f8', false],
      [() => press(page, 'End'), 10, '10. b2', true],
      [() => page.click('#moves .move >> text="6. a15"').then(() => idle(page)), 6, '6. a15', false],
    ];
    for (const [step, stones, move, forbidden] of steps) {
      await step();
      assert.strictEqual(await stoneCount(page), stones);
      assert.strictEqual(move === null ? await page.locator('#moves .current').count() : await current(page), move === null ? 0 : move);
      assert.strictEqual(await page.locator('#board .forbid[data-x="7"][data-y="7"]').count(), forbidden ? 1 : 0, `h8 after ${stones}`);
    }
  });

  await t.test('another move starts a branch; the record keeps the main line', async () => {
    await page.click('#moves .move >> text="7. h9"');
    await idle(page);
    await point(page, 3, 3).click();  // d12 for White instead of o15: a click plays for the side to move
    await idle(page);
    assert.strictEqual(await branches(page), 1);
    assert.strictEqual(await stoneCount(page), 8);
    assert.strictEqual(await current(page), '8. d12');
    assert.strictEqual(await mainLine(page), record);
    fs.mkdirSync(OUTPUT_DIR, { recursive: true });
    await page.screenshot({ path: path.join(OUTPUT_DIR, 'study-branch.png') });
  });

  await t.test('the engine plays from the position on the board', async () => {
    await page.click('#moves .move >> text="8. d12"');
    await idle(page);
    // Black to move: the person plays, the engine answers as White in the branch.
    await point(page, 12, 12).click();
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 10, null, WAIT);
    await idle(page);
    assert.strictEqual(await current(page), (await moveTexts(page)).find((m) => m.startsWith('10. ') && m !== '10. b2'));
    assert.strictEqual(await page.locator('#board .stone.last.white').count(), 1);
    assert.strictEqual(await mainLine(page), record);
  });

  await t.test('back to the main line, promote, delete', async () => {
    await page.click('#main-line');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 7);
    assert.strictEqual(await page.isDisabled('#promote'), true, 'nothing to promote on the main line');
    await page.click('#moves .move >> text="8. d12"');
    await idle(page);
    await page.click('#promote');
    await idle(page);
    assert.match(await mainLine(page), /^f8a1g8o1h10a15h9d12m3/);
    // The old line is now the branch: delete it from one of its moves.
    await page.click('#moves .move >> text="9. n2"');
    await idle(page);
    await page.click('#delete-branch');
    await idle(page);
    assert.strictEqual(await branches(page), 0);
    assert.strictEqual(await stoneCount(page), 7);
    assert.deepStrictEqual((await moveTexts(page)).slice(7, 9), ['8. d12', '9. m3']);
  });
});

test('records: files, a reload, a link', { skip }, async (t) => {
  const { page, browser } = await openBoard(t);
  await loadRecord(page, 'h8 i9 h10 i11');
  await page.click('#moves .move >> text="2. i9"');
  await idle(page);
  await point(page, 9, 6).click();  // j9 for Black instead of h10, and the engine answers: a branch
  await idle(page);
  await page.waitForFunction(() => document.querySelectorAll('#board .stone').length >= 3, null, WAIT);
  await idle(page);

  await t.test('a saved file opens as the same main line', async () => {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    const text = fs.readFileSync(await download.path(), 'utf8');
    assert.strictEqual(text, 'h8i9h10i11\n');
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 0);
    const file = path.join(OUTPUT_DIR, 'saved-game.txt');
    fs.mkdirSync(OUTPUT_DIR, { recursive: true });
    fs.writeFileSync(file, text);
    await page.setInputFiles('#open', file);
    await idle(page);
    assert.strictEqual(await stoneCount(page), 4);
    assert.deepStrictEqual(await moveTexts(page), ['1. h8', '2. i9', '3. h10', '4. i11']);
  });

  await t.test('a reload keeps the game, its branches and the position', async () => {
    await page.click('#back');
    await idle(page);
    await point(page, 9, 7).click();  // i8 for White instead of i11: a branch
    await idle(page);
    const before = { moves: await moveTexts(page), current: await current(page), stones: await stoneCount(page) };
    assert.strictEqual(await branches(page), 1);
    await page.reload();
    await idle(page);
    assert.deepStrictEqual({ moves: await moveTexts(page), current: await current(page), stones: await stoneCount(page) }, before);
  });

  await t.test('a link opens the position on the board in another page', async () => {
    await page.click('#moves .move >> text="3. h10"');
    await idle(page);
    await page.click('#share');
    const url = await page.inputValue('#record');
    assert.match(url, /#h8i9h10$/);
    const other = await browser.context.newPage();
    await other.goto(url);
    await idle(other);
    assert.deepStrictEqual(await moveTexts(other), ['1. h8', '2. i9', '3. h10']);
    assert.strictEqual(await stoneCount(other), 3);
    await other.close();
  });
});

// A 60-move game: stones in bands along the top and bottom edges (no more
// than two of a colour together on any line), then three Black stones in the
// middle.
function sixtyMoves() {
  const black = [];
  const white = [];
  for (const y of [0, 1, 13, 14]) {
    for (let x = 0; x < 15; ++x) (Math.floor((x + 2 * y) / 2) % 2 === 0 ? black : white).push([x, y]);
  }
  const moves = [];
  for (let i = 0; i < 27; ++i) moves.push(black.shift(), white.shift());
  moves.push([6, 7], white.shift(), [7, 7], white.shift(), [8, 7], white.shift());
  return moves.map(([x, y]) => String.fromCharCode(97 + x) + String(15 - y)).join('');
}

async function review(page, ms) {
  await page.fill('#review-ms', String(ms));
  await page.click('#review');
  await page.waitForSelector('#graph:not([hidden])', { timeout: 60000 });
  await idle(page);
}

test('a game review: graph, mistakes, cancel', { skip }, async (t) => {
  const { page } = await openBoard(t);

  await t.test('a 60-move game at 200 ms a position, one graph point a move', async () => {
    const reviewLimitMs = 20000;
    await loadRecord(page, sixtyMoves());
    assert.strictEqual(await stoneCount(page), 60);
    const started = Date.now();
    const progressShown = page.waitForSelector('#review-progress:not([hidden])', WAIT);
    await review(page, 200);
    await progressShown;
    const elapsed = Date.now() - started;
    t.diagnostic(`review of 60 moves at 200 ms: ${elapsed} ms (page: ${await page.getAttribute('#review', 'data-seconds')} s)`);
    assert.ok(elapsed < reviewLimitMs, `review took ${elapsed} ms`);
    assert.strictEqual(await page.locator('#graph .point').count(), 60);
    for (const m of await page.locator('#mistakes li').allTextContents())
      assert.match(m, /^\d+\. (Black|White) [a-o]\d+ lost \d+ %; better [a-o]\d+ \(([a-o]\d+ ?)+\)$/);
  });

  await t.test('a missed five is marked with the five; graph and marks go to their moves', async () => {
    // Both sides make open fours; Black's 9th plays a1 instead of the five and White completes its own.
    await loadRecord(page, 'h8 h10 i8 i10 j8 j10 k8 k10 a1 l10');
    await review(page, 200);
    assert.strictEqual(await page.locator('#graph .point').count(), 10);
    const marked = await page.locator('#mistakes li[data-move="9"]').textContent();
    assert.match(marked, /^9\. Black a1 lost 100 %; better (g8|l8) /);
    assert.strictEqual(await page.locator('#moves .move.mistake[data-ply="9"]').count(), 1);
    await page.screenshot({ path: path.join(OUTPUT_DIR, 'review.png') });
    await page.locator('#graph .point[data-move="4"]').click();
    await idle(page);
    assert.strictEqual(await stoneCount(page), 4);
    await page.locator('#mistakes li[data-move="9"]').click();
    await idle(page);
    assert.strictEqual(await stoneCount(page), 8, 'the position the mistake was made in');
  });

  await t.test('a review can be cancelled', async () => {
    await page.fill('#review-ms', '2000');
    await page.click('#review');
    await page.waitForFunction(() => document.getElementById('review-progress').value >= 2, null, WAIT);
    const started = Date.now();
    await page.click('#review');
    await idle(page);
    assert.ok(Date.now() - started < 2000, `cancelled after ${Date.now() - started} ms`);
    assert.match(await page.textContent('#status'), /Review cancelled/);
    assert.strictEqual(await page.locator('#graph').isHidden(), true);
  });
});

test('openings by name; the first move at the centre', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', '300');
  // [opening, board side, its three stones there]: other boards keep them around the centre.
  const cases = [
    ['kagetsu', 15, ['1. h8', '2. h9', '3. i9']],
    ['meigetsu', 15, ['1. h8', '2. i9', '3. g6']],
    ['sosei', 11, ['1. f6', '2. f7', '3. h8']],
  ];
  for (const [opening, side, stones] of cases) {
    await page.selectOption('#opening', opening);
    await page.selectOption('#size', String(side));
    await page.click('#new-game');
    // White to move after three stones: the engine answers.
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 4, null, WAIT);
    await idle(page);
    assert.deepStrictEqual((await moveTexts(page)).slice(0, 3), stones, opening);
  }

  await page.selectOption('#opening', '');
  await page.selectOption('#size', '15');
  await page.click('#new-game');
  await idle(page);
  await point(page, 0, 0).click();
  await idle(page);
  assert.strictEqual(await stoneCount(page), 0);
  assert.match(await page.textContent('#status'), /first move is at the centre, h8/);
  await page.uncheck('#centre-first');
  await point(page, 0, 0).click();
  await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 2, null, WAIT);
  assert.strictEqual(await page.locator('#board .stone[data-n="1"]').getAttribute('data-x'), '0');
});

test('the board from the keyboard: arrows move the cursor, Enter plays', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', '300');
  await page.focus('#board');
  // From the centre h8: two left, one up is f9; the centre rule wants h8 first.
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp']) await page.keyboard.press(key);
  assert.strictEqual(await page.getAttribute('#board', 'aria-label'), 'Renju board, cursor at f9');
  assert.strictEqual(await page.locator('#board .cursor[data-x="5"][data-y="6"]').count(), 1);
  for (const key of ['ArrowDown', 'ArrowRight', 'ArrowRight', 'Enter']) await page.keyboard.press(key);
  await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 2, null, WAIT);
  await idle(page);
  assert.strictEqual(await page.locator('#board .stone[data-n="1"][data-x="7"][data-y="7"]').count(), 1);
  // The move list keeps its keys when the board has no focus.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowLeft');
  await idle(page);
  assert.strictEqual(await stoneCount(page), 1);
  assert.strictEqual(await page.locator('#board .cursor').count(), 0);
  // Every control can be named by a screen reader.
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('button, input, select, textarea')]
    .filter((e) => !e.labels?.length && !e.getAttribute('aria-label') && !e.textContent.trim()).map((e) => e.id));
  assert.deepStrictEqual(unnamed, []);
});

test('Swap2 openings: the engine proposes, or chooses', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', '300');

  // After the engine's choice: who the person plays and the stones on the board follow its answer.
  async function engineChose(stones) {
    const status = await page.textContent('#status');
    const m = /the engine (takes|stays) (Black|White)/.exec(status);
    assert.ok(m, status);
    assert.strictEqual(await stoneCount(page), m[1] === 'takes' ? stones : stones + 1, status);
    if (m[1] === 'stays') assert.strictEqual(await page.locator(`#board .stone.last.${m[2].toLowerCase()}`).count(), 1);
  }

  await t.test('the engine proposes three stones; the person plays White', async () => {
    await page.selectOption('#swap2', 'engine');
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 3);
    assert.strictEqual(await page.locator('#swap-choice').isHidden(), false);
    await page.click('#swap-white');
    await idle(page);
    const [x, y] = await page.evaluate(() => {
      for (let x = 0; x < 15; ++x) for (let y = 0; y < 15; ++y)
        if (!document.querySelector(`#board .stone[data-x="${x}"][data-y="${y}"]`) && Math.abs(x - 7) + Math.abs(y - 7) <= 3) return [x, y];
      return null;
    });
    await point(page, x, y).click();
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 5, null, WAIT);
    await idle(page);
    assert.strictEqual(await page.locator('#board .stone.last.black').count(), 1, 'the engine answers as Black');
  });

  await t.test('the engine proposes; the person adds two stones and the engine chooses', async () => {
    await page.click('#new-game');
    await idle(page);
    await page.click('#swap-add');
    await idle(page);
    // Far from the engine's three stones at the centre.
    for (const [x, y] of [[2, 2], [12, 12]]) {
      await point(page, x, y).click();
      await idle(page);
    }
    await engineChose(5);
  });

  await t.test('the person proposes three stones and the engine chooses', async () => {
    await page.selectOption('#swap2', 'person');
    await page.click('#new-game');
    await idle(page);
    for (const [x, y] of [[7, 7], [8, 6], [9, 9]]) {
      await point(page, x, y).click();
      await idle(page);
    }
    await engineChose(3);
  });
});
