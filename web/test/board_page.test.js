'use strict';
// The page in Debian's Chromium against the real engine.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { OUTPUT_DIR, WAIT, skip, openBrowser, stoneCount, stoneAt, point, idle } = require('./browser');

const TURN_MS = 300;
// The engine's answer travels through the server and the page on a loaded
// two-core machine: the stone must appear within the turn time and this much.
const DELIVERY_MARGIN_MS = 2500;

// The first of `points` that is still empty: the engine may have taken any one.
async function firstFree(page, points) {
  for (const [x, y] of points) if ((await stoneAt(page, x, y).count()) === 0) return [x, y];
  throw new Error('no free point');
}

// Clicks the first free of `points` as the person and waits for the engine's
// stone; returns the point and the page's own time from the click event to
// the stone on the board, in ms (the test driver's time to deliver the click
// is not the board's).
async function playAndTime(page, points) {
  const [x, y] = await firstFree(page, points);
  const before = await stoneCount(page);
  await point(page, x, y).click();
  await page.waitForFunction((n) => document.querySelectorAll('#board .stone').length >= n, before + 2, WAIT);
  await idle(page);
  return { x, y, ms: Number(await page.getAttribute('#status', 'data-answer-ms')) };
}

test('a game on the page against the engine', { skip }, async (t) => {
  const { browser, url } = await openBrowser(t);
  const page = await browser.context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  await page.goto(url);
  await idle(page);
  assert.strictEqual(await stoneCount(page), 0);
  assert.match(await page.textContent('#status'), /Your move \(Black\)/);
  await page.fill('#turn-ms', String(TURN_MS));

  await t.test('clicks play, the engine answers within its turn time', async () => {
    const times = [];
    for (const points of [[[7, 7]], [[6, 6], [5, 5], [3, 11]], [[8, 8], [9, 9], [11, 3]]]) {
      const { x, y, ms } = await playAndTime(page, points);
      times.push(ms);
      assert.strictEqual(await stoneAt(page, x, y).getAttribute('class'), 'stone black');
    }
    assert.strictEqual(await stoneCount(page), 6);
    assert.strictEqual(await page.locator('#board .stone.white').count(), 3);
    assert.strictEqual(await page.locator('#board .stone.black').count(), 3);
    assert.strictEqual(await page.locator('#board .stone.last').count(), 1);
    assert.match(await page.locator('#board .stone.last').getAttribute('class'), /white/);
    for (const ms of times) assert.ok(ms < TURN_MS + DELIVERY_MARGIN_MS, `engine stone after ${ms} ms (${times})`);
    // The search report reached the panel.
    assert.match(await page.textContent('#r-depth'), /^\d+-\d+$/);
    assert.match(await page.textContent('#r-pv'), /^[a-o]\d+/);
    // A taken point is not played again.
    await point(page, 7, 7).click();
    assert.strictEqual(await stoneCount(page), 6);
  });

  await t.test('undo takes back the last pair, twice', async () => {
    const before = await page.locator('#board .stone').evaluateAll((stones) => stones.map((e) => `${e.dataset.x},${e.dataset.y}`));
    await page.click('#undo');
    await idle(page);
    const after = await page.locator('#board .stone').evaluateAll((stones) => stones.map((e) => `${e.dataset.x},${e.dataset.y}`));
    assert.deepStrictEqual(after, before.slice(0, 4));
    await page.click('#undo');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 2);
    assert.strictEqual(await stoneAt(page, 7, 7).count(), 1);
    // The engine still plays from the position undo left.
    await playAndTime(page, [[9, 9], [10, 10], [5, 9]]);
    assert.strictEqual(await stoneCount(page), 4);
  });

  await t.test('"engine, move now" ends a long search at once', async () => {
    const longTurnMs = 20000;
    await page.fill('#turn-ms', String(longTurnMs));
    const [x, y] = await firstFree(page, [[5, 9], [4, 9], [3, 9]]);
    const started = Date.now();
    await point(page, x, y).click();
    await page.waitForSelector('body[data-state=thinking]', WAIT);
    await page.click('#move-now');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 6, null, WAIT);
    const elapsed = Date.now() - started;
    assert.ok(elapsed < longTurnMs / 4, `stone after ${elapsed} ms`);
    await idle(page);
    await page.fill('#turn-ms', String(TURN_MS));
  });

  await t.test('new game clears the board', async () => {
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 0);
    assert.strictEqual(await page.locator('#result').isHidden(), true);
  });

  await t.test('a pasted record shows its position and Black\'s forbidden point refuses a click', async () => {
    // Black: f8 g8 h10 h9 around h8, a double three there; White far away in the corners.
    await page.fill('#record', 'f8 a1 g8 o1 h10 a15 h9 o15');
    await page.click('#load');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 8);
    for (const [x, y, colour] of [[5, 7, 'black'], [0, 14, 'white'], [7, 6, 'black'], [14, 0, 'white']])
      assert.strictEqual(await stoneAt(page, x, y).getAttribute('class'), `stone ${colour}${x === 14 ? ' last' : ''}`);
    const forbid = page.locator('#board .forbid[data-x="7"][data-y="7"]');
    assert.strictEqual(await forbid.count(), 1, 'h8 is marked forbidden');
    await point(page, 7, 7).click();
    assert.strictEqual(await stoneCount(page), 8);
    assert.strictEqual(await stoneAt(page, 7, 7).count(), 0);
    assert.match(await page.textContent('#status'), /h8 is a forbidden point for Black/);
    // The record copies out in the same notation.
    await page.click('#copy');
    assert.strictEqual(await page.inputValue('#record'), 'f8a1g8o1h10a15h9o15');
    fs.mkdirSync(OUTPUT_DIR, { recursive: true });
    await page.locator('#board').screenshot({ path: path.join(OUTPUT_DIR, 'board-forbidden.png') });
  });

  await t.test('a five ends the game, highlighted and announced', async () => {
    // Black has four in a row on row 5 with the fifth point open; White, to move... is the engine,
    // so the record ends with Black to move: the person completes the five.
    await page.fill('#record', 'a5 a10 b5 b10 c5 c10 d5 o15');
    await page.click('#load');
    await idle(page);
    await point(page, 4, 10).click();
    await page.waitForSelector('#result:not([hidden])', WAIT);
    assert.match(await page.textContent('#result'), /You win: five for Black/);
    assert.strictEqual(await page.locator('#board .stone .five').count(), 5);
    assert.strictEqual(await stoneCount(page), 9);
  });

  await t.test('analysis shows the top moves until stopped', async () => {
    await page.click('#new-game');
    await idle(page);
    await page.fill('#record', 'h8 i9 h9');
    await page.click('#load');
    await idle(page);
    await page.fill('#nbest', '3');
    await page.click('#analyse');
    await page.waitForSelector('body[data-state=analysing]', WAIT);
    await page.waitForFunction(() => document.querySelectorAll('#board .candidate').length === 3, null, WAIT);
    assert.strictEqual(await page.locator('#top-moves li').count(), 3);
    await page.click('#analyse');  // Stop
    await idle(page);
    assert.strictEqual(await stoneCount(page), 4);
    // The engine plays a real move after the analysis.
    await playAndTime(page, [[10, 10], [11, 11], [4, 4]]);
    assert.strictEqual(await stoneCount(page), 6);
    await page.check('#numbers');
    await page.check('#show-pv');
    await page.screenshot({ path: path.join(OUTPUT_DIR, 'board.png'), fullPage: true });
  });

  assert.deepStrictEqual(pageErrors, []);
});

test('the engine plays Black: rectangular boards, and White may take Black\'s forbidden points', { skip }, async (t) => {
  const { browser, url } = await openBrowser(t);
  const page = await browser.context.newPage();
  await page.goto(url);
  await idle(page);
  await page.fill('#turn-ms', String(TURN_MS));
  await page.selectOption('#black', 'engine');

  await t.test('a 12 x 9 board: the engine opens, the person answers as White', async () => {
    await page.fill('#rect-width', '12');
    await page.fill('#rect-height', '9');
    await page.check('#rect');
    await page.click('#new-game');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 1, null, WAIT);
    await idle(page);
    assert.strictEqual(await page.locator('#board .hit').count(), 12 * 9);
    const labels = await page.locator('#board .coords text').allTextContents();
    assert.ok(labels.includes('l') && !labels.includes('m'), 'columns a..l');
    assert.ok(labels.includes('9') && !labels.includes('10'), 'rows 1..9');
    assert.strictEqual(await page.locator('#board .stone.black').count(), 1);
    const { x, y } = await playAndTime(page, [[6, 4], [5, 4], [6, 5], [5, 5]]);
    assert.strictEqual(await stoneAt(page, x, y).getAttribute('class'), 'stone white');
    assert.strictEqual(await page.locator('#board .stone.black').count(), 2);
    await page.uncheck('#rect');
  });

  await t.test('a forbidden point is shown to White and White may play it', async () => {
    await page.click('#new-game');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 1, null, WAIT);
    await idle(page);
    await page.fill('#record', 'f8 a1 g8 o1 h10 a15 h9');
    await page.click('#load');
    await idle(page);
    assert.strictEqual(await stoneCount(page), 7);
    assert.strictEqual(await page.locator('#board .forbid[data-x="7"][data-y="7"]').count(), 1);
    await playAndTime(page, [[7, 7]]);
    assert.strictEqual(await stoneAt(page, 7, 7).getAttribute('class'), 'stone white');
    assert.strictEqual(await stoneCount(page), 9);
  });
});

test('the page says so when the server has no engine left for it', { skip }, async (t) => {
  const { browser, url } = await openBrowser(t, { maxEngines: 1 });
  const first = await browser.context.newPage();
  await first.goto(url);
  await idle(first);
  const second = await browser.context.newPage();
  await second.goto(url);
  await second.waitForSelector('#limit:not([hidden])', WAIT);
  assert.match(await second.textContent('#limit'), /All 1 engines of this server are in use/);
});
