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

module.exports = { ENGINE, OUTPUT_DIR, startBoard, launchBrowser };
