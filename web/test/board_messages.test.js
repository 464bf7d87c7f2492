'use strict';
// What the page tells the player: results, times, refereed records, the analysis panel.
const test = require('node:test');
const assert = require('node:assert');
const { WAIT, skip, openBoard, stoneCount, point, idle, loadRecord } = require('./browser');

const TURN_MS = 300;
const VIEWPORT_HEIGHT = 860;

const squareName = (x, y, height) => String.fromCharCode(97 + x) + String(height - y);

async function lastMoveName(page) {
  const last = page.locator('#board .stone.last');
  return squareName(Number(await last.getAttribute('data-x')), Number(await last.getAttribute('data-y')), 15);
}

test('the page tells the player what happened', { skip }, async (t) => {
  const { page } = await openBoard(t, { hashMb: 64, threads: 2, maxEngines: 2 });
  await page.fill('#turn-ms', String(TURN_MS));
  assert.strictEqual(await page.textContent('#engine-info'), 'This page\'s engine: 32 MiB hash table, 1 thread.');

  await t.test('the engine\'s five: the status says so and the result is in view', async () => {
    // White has four on column h; Black plays far away and the engine completes five.
    await loadRecord(page, 'a1 h8 a3 h9 a5 h10 a7 h11');
    await point(page, 14, 14).click();
    await page.waitForSelector('#result:not([hidden])', WAIT);
    await idle(page);
    assert.match(await page.textContent('#result'), /The engine wins: five for White/);
    const status = await page.textContent('#status');
    assert.doesNotMatch(status, /thinking/);
    assert.match(status, /five for White/);
    const box = await page.locator('#result').boundingBox();
    assert.ok(box.y + box.height <= VIEWPORT_HEIGHT, `result ends at ${box.y + box.height} px`);
  });

  await t.test('the engine\'s answer time in a new game counts from that game\'s start', async () => {
    await loadRecord(page, 'a5 a10 b5 b10 c5 c10 d5 o15');
    await point(page, 4, 10).click();  // the person's five
    await page.waitForSelector('#result:not([hidden])', WAIT);
    await page.selectOption('#black', 'engine');
    await page.waitForTimeout(1500);
    const started = Date.now();
    await page.click('#new-game');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 1, null, WAIT);
    await idle(page);
    const elapsed = Date.now() - started;
    const shown = /\((\d+\.\d+) s\)/.exec(await page.textContent('#status'));
    assert.ok(shown, await page.textContent('#status'));
    assert.ok(Number(shown[1]) * 1000 <= elapsed + 10, `shown ${shown[1]} s after ${elapsed} ms`);
    await page.selectOption('#black', 'person');
    await page.click('#new-game');
    await idle(page);
  });

  await t.test('a record with a forbidden Black move ends there, White winning, with the reason', async () => {
    const cases = [
      { record: 'h8 a1 i8 a3 j9 a5 j10 a7 j8', move: 'j8', reason: /double three/ },
      { record: 'e8 a1 f8 a3 g8 a5 h9 a7 h10 a9 h11 a11 h8', move: 'h8', reason: /double four/ },
      { record: 'c8 a1 d8 a3 e8 a5 g8 a7 h8 a9 f8', move: 'f8', reason: /overline/ },
    ];
    for (const c of cases) {
      await loadRecord(page, c.record);
      const stones = c.record.split(' ').length;
      assert.strictEqual(await page.locator('#result').isHidden(), false, c.record);
      const result = await page.textContent('#result');
      assert.match(result, /White wins/, c.record);
      assert.match(result, new RegExp(`${c.move} is forbidden for Black`), c.record);
      assert.match(result, c.reason, c.record);
      assert.strictEqual(await stoneCount(page), stones, 'the engine does not play on');
      await point(page, 14, 0).click();
      await idle(page);
      assert.strictEqual(await stoneCount(page), stones, 'the person does not play on');
    }
  });

  await t.test('the analysis panel shows complete reports only', async () => {
    await page.click('#new-game');
    await idle(page);
    // Black to move: the engine only takes the position, nothing is searched for the player.
    await loadRecord(page, 'h8 i9 h10 i11');
    assert.strictEqual(await page.textContent('#r-depth'), '–');
    assert.strictEqual(await page.textContent('#r-pv'), '–');
    await page.click('#analyse');
    await page.waitForFunction(() => document.getElementById('r-pv').textContent.split(' ').length >= 3, null, WAIT);
    await page.waitForTimeout(500);
    // Read the panel and press Stop in one go, so no report comes between.
    const shown = await page.evaluate(() => {
      const panel = { depth: document.getElementById('r-depth').textContent, pv: document.getElementById('r-pv').textContent };
      document.getElementById('analyse').click();
      return panel;
    });
    await idle(page);
    assert.strictEqual(await page.textContent('#r-pv'), shown.pv);
    assert.strictEqual(await page.textContent('#r-depth'), shown.depth);
  });

  await t.test('"Load record" with an empty box keeps the game', async () => {
    const before = await stoneCount(page);
    assert.ok(before > 0);
    await page.fill('#record', '  ');
    await page.click('#load');
    await idle(page);
    assert.strictEqual(await stoneCount(page), before);
    assert.match(await page.textContent('#status'), /record box is empty/);
  });

  await t.test('evaluation with its side, PV from the board, PV numbers after the game\'s, size menu', async () => {
    await page.click('#new-game');
    await idle(page);
    await loadRecord(page, 'h8 i9 h10');  // White to move: the engine answers
    const last = await lastMoveName(page);
    assert.match(await page.textContent('#r-ev'), /Black|White/);
    const pv = await page.textContent('#r-pv');
    assert.ok(pv === '–' || pv.split(' ')[0] !== last, `PV "${pv}" starts with ${last}, already played`);
    await page.check('#numbers');
    await page.check('#show-pv');
    const numbers = await page.locator('#board .pv-stone text').allTextContents();
    const stones = await stoneCount(page);
    assert.deepStrictEqual(numbers, numbers.map((_, i) => String(stones + 1 + i)));
    await page.uncheck('#show-pv');
    await page.uncheck('#numbers');

    await page.fill('#rect-width', '12');
    await page.fill('#rect-height', '8');
    await page.check('#rect');
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await page.locator('#board .hit').count(), 12 * 8);
    assert.strictEqual((await page.locator('#size option:checked').textContent()).trim(), '12 × 8');
  });
});

test('the evaluation in words and as a bar, for the position on the board', { skip }, async (t) => {
  const { page } = await openBoard(t);
  const cases = [
    // Black to move with an open four: proven in one move.
    { record: 'h8 h10 i8 i10 j8 j10 k8 k10', words: /^Black wins in 1 \(proven\)\.$/, black: (w) => w === 100 },
    // Black to move against White's open four: whatever Black plays, White's five follows.
    { record: 'a1 h10 a3 i10 a5 j10 o1 k10', words: /^White wins in 1 \(proven\)\.$/, black: (w) => w === 0 },
  ];
  for (const c of cases) {
    await loadRecord(page, c.record);
    await page.click('#analyse');
    await page.waitForFunction(() => document.getElementById('eval-words').textContent !== '–', null, WAIT);
    await page.waitForTimeout(300);
    await page.click('#analyse');
    await idle(page);
    assert.match(await page.textContent('#eval-words'), c.words, c.record);
    const width = await page.$eval('#eval-black', (e) => parseFloat(e.style.width));
    assert.ok(c.black(width), `${c.record}: Black's part of the bar ${width} %`);
  }
});

test('a game clock, resigning and offering a draw', { skip }, async (t) => {
  const { page } = await openBoard(t);

  await t.test('the person\'s time runs out: the game is lost on time', async () => {
    const clockMs = 3000;
    await page.fill('#clock-min', String(clockMs / 60000));
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await page.textContent('#clock-black'), '0:03');
    await point(page, 7, 7).click();
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 2, null, WAIT);
    const engineMs = Number(await page.getAttribute('#status', 'data-answer-ms'));
    assert.ok(engineMs < clockMs, `the engine took ${engineMs} ms of its ${clockMs}`);
    await page.waitForSelector('#result:not([hidden])', WAIT);
    assert.match(await page.textContent('#result'), /The engine wins on time: you \(Black\) ran out of time/);
    assert.strictEqual(await page.textContent('#clock-black'), '0:00');
    assert.notStrictEqual(await page.textContent('#clock-white'), '0:00');
    await point(page, 6, 6).click();
    await idle(page);
    assert.strictEqual(await stoneCount(page), 2);
    await page.fill('#clock-min', '0');
  });

  await t.test('resigning ends the game', async () => {
    await page.fill('#turn-ms', String(TURN_MS));
    await page.click('#new-game');
    await idle(page);
    assert.strictEqual(await page.locator('#clocks').isHidden(), true);
    await point(page, 7, 7).click();
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 2, null, WAIT);
    await idle(page);
    await page.click('#resign');
    await idle(page);
    assert.match(await page.textContent('#result'), /The engine wins: you \(Black\) resigned/);
  });

  await t.test('the engine takes a draw when it is lost, not when it is winning', async () => {
    const cases = [
      { record: 'h8 a1 i8 a3 j8 a5 k8 a7', answer: /accepts/, over: true },  // Black's open four
      { record: 'a1 h10 a3 i10 a5 j10 o1 k10', answer: /declines/, over: false },  // White's open four
    ];
    for (const c of cases) {
      await loadRecord(page, c.record);
      await page.click('#offer-draw');
      await idle(page);
      assert.match(await page.textContent('#status'), c.answer, c.record);
      assert.strictEqual(await page.locator('#result').isHidden(), !c.over, c.record);
    }
  });
});
