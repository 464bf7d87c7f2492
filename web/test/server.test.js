'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const WebSocket = require('ws');
const { createBoardServer } = require('../lib/board_server');
const { CLOCK_MS, MAX_MESSAGE_BYTES, SOLVE_TIME_MS, TURN_TIME_MS } = require('../lib/command_filter');
const { request, upgrade } = require('./http_requests');

const FAKE_ENGINE = path.join(__dirname, 'fake_engine.js');
const WAIT_MS = 5000;

async function startServer(options = {}) {
  const server = createBoardServer({ host: '127.0.0.1', port: 0, enginePath: FAKE_ENGINE, ...options });
  const url = await server.listen();
  return { server, wsUrl: url.replace('http', 'ws') + 'engine', url };
}

// The lines the server itself sends each engine as it starts.
const SERVER_SETTING = /^GOT INFO (HASH_SIZE|THREAD_NUM) /;

// A client that queues what the server sends until a test asks for it; the
// engine's echo of the server's own settings goes to `settings`.
function connect(wsUrl, headers = {}) {
  const socket = new WebSocket(wsUrl, { headers });
  const inbox = [];
  const settings = [];
  const waiters = [];
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.type === 'engine' && SERVER_SETTING.test(message.line)) settings.push(message.line);
    else inbox.push(message);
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
  return { socket, next, closed, opened, inbox, settings };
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
  for (const bad of ['YXSETDATABASE /tmp/x', 'INFO FOLDER /tmp', 'INFO RULE 2', 'TURN 15,0', 'BEGIN\nEND']) {
    c.socket.send(bad);
    const reply = await c.next();
    assert.strictEqual(reply.type, 'refused', `${bad}: ${JSON.stringify(reply)}`);
  }
  c.socket.send('BOARD\n7,7,2\nDONE');
  for (const line of ['BOARD', '7,7,2', 'DONE'])
    assert.deepStrictEqual(await c.next(), { type: 'engine', line: `GOT ${line}` });
  c.socket.send('info rule 01');
  assert.deepStrictEqual(await c.next(), { type: 'engine', line: 'GOT INFO RULE 1' });
  c.socket.send(Buffer.from('BEGIN'), { binary: true });
  assert.strictEqual((await c.next()).type, 'refused');
  // Nothing refused reached the engine in between.
  c.socket.send('YXSTOP');
  assert.deepStrictEqual(await c.next(), { type: 'engine', line: 'GOT YXSTOP' });
  assert.strictEqual(c.inbox.length, 0);
});

test('a turn time beyond what the page offers is refused with the bounds and never reaches the engine', async (t) => {
  const { server, wsUrl } = await startServer();
  t.after(() => server.close());
  const c = connect(wsUrl);
  const ready = await c.next((m) => m.type === 'ready');
  // The page takes its bounds from here.
  assert.deepStrictEqual(ready.turnTimeMs, TURN_TIME_MS);
  assert.deepStrictEqual(ready.solveTimeMs, SOLVE_TIME_MS);
  assert.ok(TURN_TIME_MS.max <= 10 * 60 * 1000, `a move may take ${TURN_TIME_MS.max} ms`);
  const bounds = `INFO TIMEOUT_TURN ${TURN_TIME_MS.min}..${TURN_TIME_MS.max} ms`;
  const refused = [
    [`INFO TIMEOUT_TURN ${TURN_TIME_MS.max + 1}`, bounds],
    ['INFO TIMEOUT_TURN 86400000', bounds],
    [`INFO TIMEOUT_TURN ${TURN_TIME_MS.min - 1}`, bounds],
    [`INFO TIME_LEFT ${CLOCK_MS.max + 1}`, `INFO TIME_LEFT ${CLOCK_MS.min}..${CLOCK_MS.max} ms`],
  ];
  for (const [message, reason] of refused) {
    c.socket.send(message);
    const reply = await c.next();
    assert.strictEqual(reply.type, 'refused', `${message}: ${JSON.stringify(reply)}`);
    assert.ok(reply.reason.startsWith(reason), `${message}: ${reply.reason}`);
  }
  c.socket.send(`INFO TIMEOUT_TURN ${TURN_TIME_MS.max}`);
  assert.deepStrictEqual(await c.next(), { type: 'engine', line: `GOT INFO TIMEOUT_TURN ${TURN_TIME_MS.max}` });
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

test('each engine gets its even share of the table and threads before any page command', async (t) => {
  // [server options, HASH_SIZE in KiB and THREAD_NUM each engine gets]
  const cases = [
    [{ hashMb: 1024, threads: 4, maxEngines: 2 }, 512 * 1024, 2],
    [{ hashMb: 100, threads: 2, maxEngines: 4 }, 25 * 1024, 1],
  ];
  for (const [options, kib, threads] of cases) {
    const { server, wsUrl } = await startServer(options);
    t.after(() => server.close());
    const page = connect(wsUrl);
    const ready = await page.next((m) => m.type === 'ready');
    assert.deepStrictEqual(ready.engine, { hashMb: kib / 1024, threads });
    page.socket.send('YXSTOP');
    assert.deepStrictEqual(await page.next((m) => m.type === 'engine'), { type: 'engine', line: 'GOT YXSTOP' });
    assert.deepStrictEqual(page.settings, [`GOT INFO HASH_SIZE ${kib}`, `GOT INFO THREAD_NUM ${threads}`]);
  }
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

test('pages and sockets only under the server\'s own host names and port', async (t) => {
  const { server, url } = await startServer();
  t.after(() => server.close());
  const { port } = new URL(url);
  const pages = [
    [`127.0.0.1:${port}`, 200],
    [`localhost:${port}`, 200],
    [`LocalHost:${port}`, 200],
    [`evil.example:${port}`, 403],
    ['evil.example', 403],
    [`127.0.0.1:${Number(port) + 1}`, 403],
    ['127.0.0.1', 403],
    [`127.0.0.1.evil.example:${port}`, 403],
  ];
  for (const [host, status] of pages) {
    assert.strictEqual((await request(url, { headers: { Host: host } })).status, status, host);
    assert.strictEqual((await request(url, { path: '/app.js', headers: { Host: host } })).status, status, host);
  }
  assert.strictEqual((await request(url, { setHost: false })).status, 400, 'no Host header');

  // A socket needs the own host and, when the page names its origin, the same one.
  const sockets = [
    [{ Host: `localhost:${port}`, Origin: `http://localhost:${port}` }, 101],
    [{ Host: `127.0.0.1:${port}` }, 101],
    [{ Host: `evil.example:${port}`, Origin: `http://evil.example:${port}` }, 403],
    [{ Host: `evil.example:${port}` }, 403],
    [{ Host: `127.0.0.1:${port}`, Origin: 'http://example.invalid' }, 403],
    [{ Host: `127.0.0.1:${port}`, Origin: `http://localhost:${port}` }, 403],
    [{ Host: `127.0.0.1:${port}`, Origin: 'null' }, 403],
  ];
  for (const [headers, status] of sockets) {
    assert.strictEqual(await upgrade(url, { headers }), status, JSON.stringify(headers));
    await waitUntil(() => server.sessions.size === 0, 'the socket\'s engine to end');
  }
});

test('the address given to listen on is a host name of the server too', async (t) => {
  // Any 127.x.y.z is this machine on Linux: a second loopback address stands for a --host.
  const other = await startServer({ host: '127.0.0.2' });
  t.after(() => other.server.close());
  const { port } = new URL(other.url);
  for (const host of [`127.0.0.2:${port}`, `localhost:${port}`])
    assert.strictEqual((await request(other.url, { headers: { Host: host } })).status, 200, host);
  const { server, url } = await startServer();
  t.after(() => server.close());
  const own = new URL(url).port;
  assert.strictEqual((await request(url, { headers: { Host: `127.0.0.2:${own}` } })).status, 403);
});

test('the page is served; other paths are not', async (t) => {
  const { server, url } = await startServer();
  t.after(() => server.close());
  const page = await fetch(url);
  assert.strictEqual(page.status, 200);
  assert.match(await page.text(), /<svg id="board"/);
  assert.strictEqual((await fetch(url + 'app.js')).status, 200);
  assert.match(await (await fetch(url + 'openings.txt')).text(), /^kansei +h8h9h10$/m);
  for (const p of ['..%2Fserver.js', '%2e%2e/package.json', 'lib/board_server.js', 'nothing.js'])
    assert.strictEqual((await fetch(url + p)).status, 404, p);
});
