// Starts the board server with the real engine and Debian's Chromium for the browser tests.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { createBoardServer } = require('../lib/board_server');

const ENGINE = process.env.VOSTREL_ENGINE || path.join(__dirname, '..', '..', 'build', 'vostrel');
const CHROMIUM = process.env.VOSTREL_CHROMIUM || '/usr/bin/chromium';
const OUTPUT_DIR = process.env.TEST_OUTPUT_DIR || path.join(__dirname, '..', 'test-output');

async function startBoard(options = {}) {
  const server = createBoardServer({ host: '127.0.0.1', port: 0, enginePath: ENGINE, ...options });
  const url = await server.listen();
  return { server, url };
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vostrel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 1180, height: 860 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

const WAIT = { timeout: 20000 };

// Outside CI a missing build skips the page tests; in CI it fails them.
const skip = fs.existsSync(ENGINE) || process.env.CI ? false : `no engine at ${ENGINE} (build it first)`;

const stoneCount = (page) => page.locator('#board .stone').count();
const stoneAt = (page, x, y) => page.locator(`#board .stone[data-x="${x}"][data-y="${y}"]`);
const point = (page, x, y) => page.locator(`#board .hit[data-x="${x}"][data-y="${y}"]`);

async function idle(page) {
  await page.waitForSelector('body[data-state=idle]', WAIT);
}

// A board server and a browser for one test, both closed when it ends.
async function openBrowser(t, options) {
  const { server, url } = await startBoard(options);
  const browser = await launchBrowser();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  return { browser, url };
}

// A page at the board, its new game ready; page errors fail `t` at its end.
async function openBoard(t, options) {
  const { browser, url } = await openBrowser(t, options);
  const page = await browser.context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(e.message));
  t.after(() => {
    if (pageErrors.length) throw new Error(`page errors: ${pageErrors.join('; ')}`);
  });
  await page.goto(url);
  await idle(page);
  return { page, browser, url };
}

async function loadRecord(page, text) {
  await page.fill('#record', text);
  await page.click('#load');
  await idle(page);
}

module.exports = {
  ENGINE, OUTPUT_DIR, WAIT, skip, startBoard, launchBrowser, openBrowser, openBoard,
  stoneCount, stoneAt, point, idle, loadRecord,
};
