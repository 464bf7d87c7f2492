'use strict';
// node web/server.js as a user starts it: its command line, and requests that
// must not bring it down.
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { spawn } = require('child_process');
const WebSocket = require('ws');
const { request, upgrade } = require('./http_requests');

const SERVER = path.join(__dirname, '..', 'server.js');
const FAKE_ENGINE = path.join(__dirname, 'fake_engine.js');
const WAIT_MS = 5000;

// `timeout`: ms after which a server that should have exited is stopped.
function run(args, timeout = undefined) {
  const child = spawn(process.execPath, [SERVER, ...args], { stdio: ['ignore', 'pipe', 'pipe'], timeout });
  const output = { stdout: '', stderr: '' };
  child.stdout.setEncoding('utf8').on('data', (s) => (output.stdout += s));
  child.stderr.setEncoding('utf8').on('data', (s) => (output.stderr += s));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, output, exited };
}

// A server on a free port with the stand-in engine; resolves once it prints its address.
async function startServer(t) {
  const server = run(['--port', '0', '--engine', FAKE_ENGINE]);
  t.after(() => server.child.kill());
  const deadline = Date.now() + WAIT_MS;
  let m;
  while (!(m = /open (http:\S+) in a browser/.exec(server.output.stdout))) {
    if (server.child.exitCode !== null || Date.now() > deadline)
      throw new Error(`the server did not start: ${server.output.stderr}`);
    await new Promise((r) => setTimeout(r, 20));
  }
  return { ...server, url: m[1] };
}

function engineReady(url) {
  const socket = new WebSocket(url.replace('http', 'ws') + 'engine');
  return new Promise((resolve, reject) => {
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      socket.close();
      resolve(message.type);
    });
    socket.on('error', reject);
  });
}

test('command line: each mistake is named, with the usage, and exit status 2', async () => {
  const cases = [
    [['--bogus'], /unknown option --bogus/],
    [['--bogus', '1'], /unknown option --bogus/],
    [['--port', '80', '-x'], /unknown option -x/],
    [['constructor', '1'], /unknown option constructor/],
    [['--port'], /--port needs a value/],
    [['--engine'], /--engine needs a value/],
    [['--port', 'many'], /--port needs a number/],
    [['--max-engines', '0'], /--max-engines needs a number/],
    [['--hash-mb', '0'], /--hash-mb needs a number/],
    [['--threads', 'all'], /--threads needs a number/],
  ];
  for (const [args, message] of cases) {
    const { output, exited } = run(args, WAIT_MS);
    assert.strictEqual(await exited, 2, args.join(' '));
    assert.match(output.stderr, message, args.join(' '));
    assert.match(output.stderr, /^usage: node web\/server\.js/m, args.join(' '));
    assert.strictEqual(output.stdout, '', args.join(' '));
  }
});

test('malformed and hostile requests are answered, and the server stays up for the pages', async (t) => {
  const server = await startServer(t);
  const pages = [
    ['//', 404],
    ['//evil.example/app.js', 404],
    ['///', 404],
    ['/%', 404],
    ['/%00', 404],
    ['/../server.js', 404],
    ['/%2e%2e/package.json', 404],
    ['http://[::1', 404],
    ['*', 404],
    ['/app.js?x=%', 200],
  ];
  for (const [p, status] of pages) assert.strictEqual((await request(server.url, { path: p })).status, status, p);
  const sockets = [
    [{ Origin: 'null' }, 403],
    [{ Origin: 'not a url' }, 403],
    [{ Origin: 'http://[' }, 403],
    [{ Origin: 'file://' }, 403],
    [{ 'Sec-WebSocket-Version': '99' }, 400],
  ];
  for (const [headers, status] of sockets) assert.strictEqual(await upgrade(server.url, { headers }), status, JSON.stringify(headers));
  for (const p of ['//', '//engine', '/engine/..', '/%']) assert.strictEqual(await upgrade(server.url, { path: p }), 400, p);

  assert.strictEqual(server.child.exitCode, null, `the server ended: ${server.output.stderr}`);
  assert.strictEqual((await request(server.url)).status, 200);
  assert.strictEqual(await engineReady(server.url), 'ready');
});
