'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const WebSocket = require('ws');
const { createBoardServer } = require('../lib/board_server');
const { MAX_MESSAGE_BYTES } = require('../lib/command_filter');

const FAKE_ENGINE = path.join(__dirname, 'fake_engine.js');
const WAIT_MS = 5000;

async function startServer(options = {}) {
  const server = createBoardServer({ host: '127.0.0.1', port: 0, enginePath: FAKE_ENGINE, ...options });
  const url = await server.listen();
  return { server, wsUrl: url.replace('http', 'ws') + 'engine', url };
}

// A client that queues what the server sends until a test asks for it.
function connect(wsUrl, headers = {}) {
  const socket = new WebSocket(wsUrl, { headers });
  const inbox = [];
  const waiters = [];
  socket.on('message', (data) => {
    inbox.push(JSON.parse(data.toString()));
    while (waiters.length) waiters.shift()();
  });
  const closed = new Promise((resolve) => socket.on('close', (code) => resolve(code)));
  socket.on('error', () => {});
  async function next(predicate = () => true) {
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
      const i = inbox.findIndex(predicate);
      if (i >= 0) return inbox.splice(i, 1)[0];
      if (Date.now() > deadline) throw new Error(`nothing matching arrived; inbox ${JSON.stringify(inbox)}`);
      await new Promise((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 50);
      });
    }
  }
  const opened = new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  return { socket, next, closed, opened, inbox };
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

async function waitUntil(condition, what) {
  const deadline = Date.now() + WAIT_MS;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

test('only filtered commands reach the engine; refused ones get a message', async (t) => {
  const { server, wsUrl } = await startServer();
  t.after(() => server.close());
  const c = connect(wsUrl);
  await c.next((m) => m.type === 'ready');
  c.socket.send('start 15');
  assert.deepStrictEqual(await c.next((m) => m.type === 'engine'), { type: 'engine', line: 'GOT START 15' });
  for (const bad of ['YXSETDATABASE /tmp/x', 'INFO FOLDER /tmp', 'TURN 15,0', 'BEGIN\nEND']) {
    c.socket.send(bad);
    const reply = await c.next();
    assert.strictEqual(reply.type, 'refused', `${bad}: ${JSON.stringify(reply)}`);
  }
  c.socket.send('BOARD\n7,7,2\nDONE');
  for (const line of ['BOARD', '7,7,2', 'DONE'])
    assert.deepStrictEqual(await c.next(), { type: 'engine', line: `GOT ${line}` });
  c.socket.send(Buffer.from('BEGIN'), { binary: true });
  assert.strictEqual((await c.next()).type, 'refused');
  // Nothing refused reached the engine in between.
  c.socket.send('YXSTOP');
  assert.deepStrictEqual(await c.next(), { type: 'engine', line: 'GOT YXSTOP' });
  assert.strictEqual(c.inbox.length, 0);
});

test('message limits: oversized text is refused and the page stays connected; far larger closes it', async (t) => {
  const { server, wsUrl } = await startServer();
  t.after(() => server.close());
  const c = connect(wsUrl);
  await c.next((m) => m.type === 'ready');
  c.socket.send('YXSTOP' + ' '.repeat(MAX_MESSAGE_BYTES));
  const reply = await c.next();
  assert.strictEqual(reply.type, 'refused');
  assert.match(reply.reason, /longer than/);
  c.socket.send('RESTART');
  assert.deepStrictEqual(await c.next(), { type: 'engine', line: 'GOT RESTART' });

  const huge = connect(wsUrl);
  await huge.next((m) => m.type === 'ready');
  huge.socket.send('x'.repeat(1 << 20));
  assert.strictEqual(await huge.closed, 1009);
});

test('process limit: one page too many gets a clear message; a freed engine can be had again', async (t) => {
  const { server, wsUrl } = await startServer({ maxEngines: 2 });
  t.after(() => server.close());
  const a = connect(wsUrl);
  const b = connect(wsUrl);
  await a.next((m) => m.type === 'ready');
  await b.next((m) => m.type === 'ready');
  const c = connect(wsUrl);
  const refusal = await c.next();
  assert.strictEqual(refusal.type, 'limit');
  assert.match(refusal.text, /All 2 engines .* in use/);
  await c.closed;
  assert.strictEqual(server.sessions.size, 2);

  a.socket.close();
  await waitUntil(() => server.sessions.size === 1, 'the closed page to free its engine');
  const d = connect(wsUrl);
  assert.strictEqual((await d.next()).type, 'ready');
});

test('a closed page ends its engine process', async (t) => {
  const { server, wsUrl } = await startServer();
  t.after(() => server.close());
  const pids = [];
  for (const leave of ['close', 'terminate']) {
    const c = connect(wsUrl);
    const { pid } = await c.next((m) => m.type === 'ready');
    assert.ok(alive(pid), 'the engine runs while its page is open');
    pids.push(pid);
    c.socket[leave]();
    await waitUntil(() => !alive(pid), `engine ${pid} to end after ${leave}`);
  }
  assert.notStrictEqual(pids[0], pids[1]);
  await waitUntil(() => server.sessions.size === 0, 'no sessions left');
});

test('a page of another origin gets no engine', async (t) => {
  const { server, wsUrl } = await startServer();
  t.after(() => server.close());
  const c = connect(wsUrl, { Origin: 'http://example.invalid' });
  assert.strictEqual(await c.closed, 1008);
  assert.strictEqual(server.sessions.size, 0);
});

test('the page is served; other paths are not', async (t) => {
  const { server, url } = await startServer();
  t.after(() => server.close());
  const page = await fetch(url);
  assert.strictEqual(page.status, 200);
  assert.match(await page.text(), /<svg id="board"/);
  assert.strictEqual((await fetch(url + 'app.js')).status, 200);
  for (const p of ['..%2Fserver.js', '%2e%2e/package.json', 'lib/board_server.js', 'nothing.js'])
    assert.strictEqual((await fetch(url + p)).status, 404, p);
});
