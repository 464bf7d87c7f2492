'use strict';
// Renju, freestyle and standard on the page: the rule selector, who wins with
// six, Black's forbidden points, and the rule kept in records.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { OUTPUT_DIR, WAIT, skip, openBoard, openBrowser, stoneCount, stoneAt, point, idle, loadRecord } = require('./browser');

const FAKE_ENGINE = path.join(__dirname, 'fake_engine.js');
const TURN_MS = 300;
const RULE_NAMES = ['renju', 'freestyle', 'standard'];

// A record as the page writes it: the rule leads unless it is Renju.
const ruleRecord = (rule, moves) => (rule === 'renju' ? moves : `${rule}:${moves}`);

// Black to move with a8 b8 c8 d8 and f8: e8 makes six in a row. White's
// stones stand apart along the edges, no two of them near on a line.
const SIX_AT_E8 = 'a8o1b8o15c8a1d8h15f8h1';
const E8 = [4, 7];
const e8Stone = (page) => stoneAt(page, ...E8);

test('the page\'s rule logic and record text', async (t) => {
  // The page's modules only: a stand-in engine serves, and never answers the page's game.
  const { browser, url } = await openBrowser(t, { enginePath: FAKE_ENGINE });
  const page = await browser.context.newPage();
  await page.goto(url);

  await t.test('a line of five wins under every rule; six wins as each rule says', async () => {
    // [the last mover, the stones of that colour before its move (x,y), the move]
    const positions = {
      blackFive: { last: 'B', mine: [[0, 7], [1, 7], [2, 7], [3, 7]], move: [4, 7] },
      blackSix: { last: 'B', mine: [[0, 7], [1, 7], [2, 7], [3, 7], [5, 7]], move: [4, 7] },
      whiteFive: { last: 'W', mine: [[7, 0], [7, 1], [7, 2], [7, 3]], move: [7, 4] },
      whiteSix: { last: 'W', mine: [[7, 0], [7, 1], [7, 2], [7, 4], [7, 5]], move: [7, 3] },
    };
    // [position, rule, the winning line's length, or null when the move wins nothing]
    const cases = [
      ['blackFive', 'renju', 5], ['blackFive', 'freestyle', 5], ['blackFive', 'standard', 5],
      ['blackSix', 'renju', null], ['blackSix', 'freestyle', 6], ['blackSix', 'standard', null],
      ['whiteFive', 'renju', 5], ['whiteFive', 'freestyle', 5], ['whiteFive', 'standard', 5],
      ['whiteSix', 'renju', 6], ['whiteSix', 'freestyle', 6], ['whiteSix', 'standard', null],
    ];
    const found = await page.evaluate(async ({ positions, cases }) => {
      const { winningLine, firstWin } = await import('/game.js');
      // The mover's stones alternate with the other colour's, on every other point of the bottom row.
      const gameOf = ({ last, mine, move }) => {
        const moves = [];
        mine.forEach(([x, y], i) => {
          if (last === 'W') moves.push({ x: 14 - 2 * i, y: 14 });
          moves.push({ x, y });
          if (last === 'B') moves.push({ x: 14 - 2 * i, y: 14 });
        });
        if (last === 'W') moves.push({ x: 14 - 2 * mine.length, y: 14 });
        moves.push({ x: move[0], y: move[1] });
        return moves;
      };
      return cases.map(([position, rule]) => {
        const moves = gameOf(positions[position]);
        const line = winningLine(moves, rule);
        return { line: line ? line.length : null, first: firstWin(moves, rule) === moves.length - 1 };
      });
    }, { positions, cases });
    cases.forEach(([position, rule, length], i) => {
      assert.deepStrictEqual(found[i], { line: length, first: length !== null }, `${position} under ${rule}`);
    });
  });

  await t.test('records carry the rule and the size; a record without a rule is Renju', async () => {
    // [rule, width, height, the text the page writes]
    const written = [
      ['renju', 15, 15, 'h8i9'],
      ['freestyle', 15, 15, 'freestyle:h8i9'],
      ['standard', 12, 8, 'standard:12x8:f4g5'],
      ['freestyle', 20, 20, 'freestyle:20x20:j10k11'],
    ];
    // [text, what it reads as on a 15 x 15 board, or the reason it is refused]
    const read = [
      ['h8i9', { rule: 'renju', width: 15, height: 15, count: 2 }],
      ['12x8:f4g5', { rule: 'renju', width: 12, height: 8, count: 2 }],
      ['Renju: h8', { rule: 'renju', width: 15, height: 15, count: 1 }],
      [' STANDARD : 9x9 : e5', { rule: 'standard', width: 9, height: 9, count: 1 }],
      ['caro:h8', /"caro" is not a rule/],
      ['freestyle:21x21:h8', /board sides are 5 to 20/],
    ];
    const result = await page.evaluate(async ({ written, read }) => {
      const { recordText, readRecordText } = await import('/record_text.js');
      const { parseRecord } = await import('/game.js');
      const trips = written.map(([rule, width, height, text]) => {
        const moves = parseRecord(text.split(':').pop(), width, height);
        const back = readRecordText(recordText(moves, width, height, rule), 15, 15);
        return { text: recordText(moves, width, height, rule), back: { ...back, moves: back.moves.length }, count: moves.length };
      });
      const reads = read.map(([text]) => {
        try {
          const r = readRecordText(text, 15, 15);
          return { rule: r.rule, width: r.width, height: r.height, count: r.moves.length };
        } catch (err) {
          return err.message;
        }
      });
      return { trips, reads };
    }, { written, read });
    written.forEach(([rule, width, height, text], i) => {
      const trip = result.trips[i];
      assert.strictEqual(trip.text, text);
      assert.deepStrictEqual(trip.back, { rule, width, height, moves: trip.count }, text);
    });
    read.forEach(([text, expected], i) => {
      if (expected instanceof RegExp) assert.match(String(result.reads[i]), expected, text);
      else assert.deepStrictEqual(result.reads[i], expected, text);
    });
  });
});

test('a game under each rule, chosen in the selector', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', String(TURN_MS));
  assert.strictEqual(await page.inputValue('#rule'), 'renju', 'Renju by default');
  for (const rule of RULE_NAMES) {
    await t.test(rule, async () => {
      await page.selectOption('#rule', rule);
      await page.click('#new-game');
      await idle(page);
      for (const [x, y] of [[7, 7], [3, 3]]) {
        const before = await stoneCount(page);
        await point(page, x, y).click();
        await page.waitForFunction((n) => document.querySelectorAll('#board .stone').length === n, before + 2, WAIT);
        await idle(page);
      }
      assert.strictEqual(await page.inputValue('#rule'), rule);
      const title = { renju: 'Renju', freestyle: 'Freestyle Gomoku', standard: 'Standard Gomoku' }[rule];
      assert.strictEqual(await page.textContent('#subtitle'), `${title} against the engine`);
      await page.click('#copy');
      // The person's h8 and d12, each answered by the engine.
      assert.match(await page.inputValue('#record'), new RegExp(`^${ruleRecord(rule, 'h8[a-o]\\d+d12[a-o]\\d+')}$`));
    });
  }
  fs.mkdirSync(OUTPUT_DIR, { recursive: true });
  await page.screenshot({ path: path.join(OUTPUT_DIR, 'board-rules.png'), fullPage: true });
});

test('six in a row for Black: a win in freestyle, a move in standard, forbidden in Renju', { skip }, async (t) => {
  const { page } = await openBoard(t);
  await page.fill('#turn-ms', String(TURN_MS));

  await t.test('the person plays e8', async () => {
    // [rule, forbidden marks shown, what the click on e8 does]
    const cases = [
      ['renju', 1, 'refused'],
      ['freestyle', 0, 'wins'],
      ['standard', 0, 'plays on'],
    ];
    for (const [rule, marks, outcome] of cases) {
      await loadRecord(page, ruleRecord(rule, SIX_AT_E8));
      assert.strictEqual(await page.inputValue('#rule'), rule);
      assert.strictEqual(await page.locator('#board .forbid').count(), marks, `${rule}: forbidden marks`);
      assert.strictEqual(await page.locator(`#board .forbid[data-x="${E8[0]}"][data-y="${E8[1]}"]`).count(), marks, rule);
      await point(page, ...E8).click();
      if (outcome === 'plays on') await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 12, null, WAIT);
      await idle(page);
      const result = page.locator('#result');
      if (outcome === 'refused') {
        assert.strictEqual(await e8Stone(page).count(), 0, rule);
        assert.match(await page.textContent('#status'), /e8 is a forbidden point for Black/);
      } else {
        assert.match(await e8Stone(page).getAttribute('class'), /^stone black\b/, rule);
      }
      if (outcome === 'wins') {
        assert.match(await result.textContent(), /^You win: 6 in a row for Black after 11 moves\.$/);
        assert.strictEqual(await page.locator('#board .stone .five').count(), 6);
        assert.strictEqual(await stoneCount(page), 11, 'the engine does not play on');
      } else {
        assert.strictEqual(await result.isHidden(), true, rule);
      }
    }
  });

  await t.test('a record that goes on after e8', async () => {
    // [rule, the stones shown after loading, the result, or the status when not loaded]
    const cases = [
      ['renju', 11, { result: /^White wins: e8 is forbidden for Black, an overline/ }],
      ['freestyle', null, { status: /^Record not loaded: the game was won at move 11\.$/ }],
      ['standard', 12, { result: null }],
    ];
    for (const [rule, stones, expected] of cases) {
      await loadRecord(page, 'h8i9');
      await loadRecord(page, ruleRecord(rule, `${SIX_AT_E8}e8o11`));
      assert.strictEqual(await stoneCount(page), stones ?? 2, rule);
      if (expected.status) assert.match(await page.textContent('#status'), expected.status, rule);
      else if (expected.result) assert.match(await page.textContent('#result'), expected.result, rule);
      else assert.strictEqual(await page.locator('#result').isHidden(), true, rule);
    }
  });

  await t.test('a forced win is looked for under the game\'s rule', async () => {
    // [rule, what the forced-win button finds for Black]
    const cases = [
      ['freestyle', /^Black wins by VCF: e8$/],
      ['standard', /^No forced win found within 1 s/],
      ['renju', /^No forced win found within 1 s/],
    ];
    for (const [rule, found] of cases) {
      await loadRecord(page, ruleRecord(rule, SIX_AT_E8));
      await page.fill('#solve-s', '1');
      await page.click('#solve');
      await idle(page);
      assert.match(await page.textContent('#solve-result'), found, rule);
    }
  });

  await t.test('a review judges the moves under the game\'s rule', async () => {
    // Black's i8 (move 9) leaves j8 to make six, f8 to k8 (White holds e8),
    // and White's k10 an open four; Black's 11th goes elsewhere and White's
    // 12th makes five.
    const record = 'f8e8g8h10h8i10k8j10i8k10a1g10';
    // [rule, whether Black's a1 is marked as missing j8]
    const cases = [['freestyle', true], ['standard', false], ['renju', false]];
    for (const [rule, missed] of cases) {
      await loadRecord(page, ruleRecord(rule, record));
      await page.fill('#review-ms', '200');
      await page.click('#review');
      await page.waitForSelector('#graph:not([hidden])', { timeout: 60000 });
      await idle(page);
      assert.strictEqual(await page.locator('#graph .point').count(), 12, rule);
      const marks = await page.locator('#mistakes li').allTextContents();
      if (missed) assert.ok(marks.some((m) => /^11\. Black a1 lost \d+ %; better j8 /.test(m)), `${rule}: ${marks}`);
      else assert.ok(!marks.some((m) => / better j8 /.test(m)), `${rule}: ${marks}`);
    }
  });

  await t.test('the engine plays Black', async () => {
    await page.selectOption('#black', 'engine');
    await page.click('#new-game');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 1, null, WAIT);
    await idle(page);
    // [rule, whether the engine must, must not, or may play e8]
    const cases = [
      ['freestyle', 'must'],
      ['renju', 'must not'],
      ['standard', 'may'],
    ];
    for (const [rule, e8] of cases) {
      await loadRecord(page, ruleRecord(rule, SIX_AT_E8));
      await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 11, null, WAIT);
      await idle(page);
      const played = (await e8Stone(page).count()) === 1;
      if (e8 !== 'may') assert.strictEqual(played, e8 === 'must', `${rule}: the engine's e8`);
      if (e8 === 'must') assert.match(await page.textContent('#result'), /^The engine wins: 6 in a row for Black after 11 moves\.$/);
      else assert.strictEqual(await page.locator('#result').isHidden(), true, `${rule}: the game goes on`);
    }
  });
});

test('the rule stays with a game: files, links, a reload', { skip }, async (t) => {
  const { page, browser } = await openBoard(t);
  const record = 'standard:12x8:f4g5';
  await loadRecord(page, record);
  assert.strictEqual(await page.inputValue('#rule'), 'standard');
  assert.strictEqual((await page.locator('#size option:checked').textContent()).trim(), '12 × 8');

  await t.test('copy and a saved file', async () => {
    await page.click('#copy');
    assert.strictEqual(await page.inputValue('#record'), record);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
    assert.strictEqual(download.suggestedFilename(), 'standard-game.txt');
    assert.strictEqual(fs.readFileSync(await download.path(), 'utf8'), `${record}\n`);
  });

  await t.test('a link opens the game under its rule', async () => {
    await page.click('#share');
    const url = await page.inputValue('#record');
    assert.ok(url.endsWith(`#${record}`), url);
    const other = await browser.context.newPage();
    await other.goto(url);
    await idle(other);
    assert.strictEqual(await other.inputValue('#rule'), 'standard');
    assert.strictEqual(await stoneCount(other), 2);
    await other.close();
  });

  await t.test('a reload keeps the rule', async () => {
    await page.goto(page.url().split('#')[0]);
    await idle(page);
    assert.strictEqual(await page.inputValue('#rule'), 'standard');
    assert.strictEqual(await page.textContent('#subtitle'), 'Standard Gomoku against the engine');
    assert.strictEqual(await stoneCount(page), 2);
  });

  await t.test('an old record is a Renju game', async () => {
    // Read on the board in play, 12 x 8.
    await loadRecord(page, 'f4g5');
    assert.strictEqual(await page.inputValue('#rule'), 'renju');
    await page.click('#copy');
    assert.strictEqual(await page.inputValue('#record'), '12x8:f4g5');
  });

  await t.test('a game stored without a rule is a Renju game', async () => {
    await loadRecord(page, record);
    assert.strictEqual(await page.inputValue('#rule'), 'standard');
    await page.evaluate(() => {
      const data = JSON.parse(localStorage.getItem('vostrel-board-game'));
      delete data.rule;
      localStorage.setItem('vostrel-board-game', JSON.stringify(data));
    });
    await page.reload();
    await idle(page);
    assert.strictEqual(await page.inputValue('#rule'), 'renju');
    assert.strictEqual(await stoneCount(page), 2);
  });
});
