'use strict';
// "Find a forced win" on the page, against the real engine.
const test = require('node:test');
const assert = require('node:assert');
const { WAIT, skip, openBoard, idle, loadRecord } = require('./browser');

const solveText = (page) => page.textContent('#solve-result');
const lineStones = (page) => page.locator('#board .pv-stone');

async function solve(page, seconds) {
  await page.fill('#solve-s', String(seconds));
  await page.click('#solve');
  await idle(page);
}

// Black to move in each. In the first, h8 makes a four (h5-h8, White on h4)
// and an open three (h8 i8 j8) at once: White must take h9, and the three
// becomes an open four. Black's only other four (h9) is answered on h8, so
// every win starts on h8.
const CASES = [
  {
    name: 'a four-three: the win, drawn on the board from h8',
    record: 'h5h4h6b2h7n2i8b14j8n14',
    seconds: 3,
    text: /^Black wins by VCF: h8 h9 [a-o]\d+( [a-o]\d+)*$/,
    first: { x: 7, y: 7 },
  },
  {
    name: 'two stones: no forced win',
    record: 'h8i9',
    seconds: 1,
    text: /^No forced win found within 1 s( \(no VCF( and no VCT)?\))?$/,
    first: null,
  },
];

test('the forced-win button answers for the position on the board', { skip }, async (t) => {
  const { page } = await openBoard(t);
  for (const c of CASES) {
    await t.test(c.name, async () => {
      await loadRecord(page, c.record);
      assert.strictEqual(await solveText(page), '');
      await solve(page, c.seconds);
      const text = await solveText(page);
      assert.match(text, c.text);
      assert.strictEqual(await page.textContent('#status'), `${text}.`);
      const moves = text.includes(':') ? text.split(': ')[1].split(' ') : [];
      assert.strictEqual(await lineStones(page).count(), moves.length);
      if (c.first) {
        // The line's first stone: numbered as the next move, on the expected square.
        const first = page.locator('#board .pv-stone', { hasText: new RegExp(`^${c.record.match(/[a-o]\d+/g).length + 1}$`) });
        assert.strictEqual(await first.count(), 1);
        assert.deepStrictEqual({ x: Number(await first.getAttribute('data-x')), y: Number(await first.getAttribute('data-y')) }, c.first);
      }
      // The answer belongs to its position: a move back clears it.
      await page.click('#back');
      await idle(page);
      assert.strictEqual(await solveText(page), '');
      assert.strictEqual(await lineStones(page).count(), 0);
    });
  }

  await t.test('the button waits while the engine analyses', async () => {
    // A position without a forced win: the analysis runs until stopped.
    const open = CASES[1];
    await loadRecord(page, open.record);
    await page.click('#analyse');
    await page.waitForSelector('body[data-state=analysing]', WAIT);
    assert.strictEqual(await page.isDisabled('#solve'), true);
    await page.click('#analyse');  // Stop
    await idle(page);
    assert.strictEqual(await page.isDisabled('#solve'), false);
    await solve(page, open.seconds);
    assert.match(await solveText(page), open.text);
  });
});
