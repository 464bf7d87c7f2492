// The HTTP server for the page and the WebSocket that ties each page to an
// engine process of its own.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { WebSocketServer } = require('ws');
const { filterMessage, MAX_MESSAGE_BYTES, TURN_TIME_MS, SOLVE_TIME_MS } = require('./command_filter');

const PUBLIC_DIR = path.join(__dirname, '..', 'public');
// The standard openings the page offers by name: the match runner's list.
const OPENINGS_FILE = path.join(__dirname, '..', '..', 'tools', 'match', 'openings.txt');
const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.svg': 'image/svg+xml',
};
const SOCKET_PATH = '/engine';
// Far above any legal message: what lies between this and the filter's limit
// is refused politely, what lies above closes the socket.
const SOCKET_MAX_PAYLOAD = 16 * MAX_MESSAGE_BYTES;

// The page's files by request path, listed once at start: no text of a
// request ever becomes a file name.
function listPageFiles() {
  const files = new Map();
  for (const name of fs.readdirSync(PUBLIC_DIR)) {
    const type = CONTENT_TYPES[path.extname(name)];
    if (type) files.set(`/${name}`, { file: path.join(PUBLIC_DIR, name), type });
  }
  files.set('/', files.get('/index.html'));
  files.set('/openings.txt', { file: OPENINGS_FILE, type: 'text/plain; charset=utf-8' });
  return files;
}

// The path of a request without its query; taken as text, never parsed as a URL.
function requestPath(req) {
  const query = req.url.indexOf('?');
  return query < 0 ? req.url : req.url.slice(0, query);
}

// The Host headers this server answers to: the names it listens under with
// its port. A page of another site whose name now points here (DNS
// rebinding) still sends its own name.
function acceptedHosts(host, port) {
  const hosts = new Set();
  for (const name of ['127.0.0.1', 'localhost', host.toLowerCase()]) {
    const shown = name.includes(':') ? `[${name}]` : name;
    hosts.add(`${shown}:${port}`);
    if (port === 80) hosts.add(shown);  // browsers leave out the default port
  }
  return hosts;
}

// [status, reason] for a request this server does not answer, else null.
function hostRefusal(req, hosts) {
  const host = req.headers.host;
  if (host === undefined) return [400, 'the request names no Host'];
  if (!hosts.has(host.toLowerCase())) return [403, 'this server answers to its own host names only'];
  return null;
}

function socketRefusal(req, hosts) {
  const refusal = hostRefusal(req, hosts);
  if (refusal) return refusal;
  if (requestPath(req) !== SOCKET_PATH) return [400, `the engine socket is ${SOCKET_PATH}`];
  // Another site open in the same browser must not drive the engine, nor may
  // a page without an origin of its own (sandboxed and file pages send "null").
  const origin = req.headers.origin;
  if (origin !== undefined && origin.toLowerCase() !== `http://${req.headers.host.toLowerCase()}`)
    return [403, 'pages of other origins get no engine'];
  return null;
}

function answer(res, status, text, headers = {}) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers });
  res.end(`${text}\n`);
}

function refuseUpgrade(socket, [status, reason]) {
  const body = `${reason}\n`;
  socket.end(`HTTP/1.1 ${status} ${http.STATUS_CODES[status]}\r\nConnection: close\r\n` +
    `Content-Type: text/plain; charset=utf-8\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
}

function servePage(req, res, files) {
  const page = files.get(requestPath(req));
  if (!page) {
    answer(res, 404, 'not found');
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    answer(res, 405, 'GET only', { Allow: 'GET, HEAD' });
    return;
  }
  fs.readFile(page.file, (err, data) => {
    if (err) {
      answer(res, 404, 'not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': page.type, 'Cache-Control': 'no-store' });
    res.end(data);
  });
}

function send(socket, message) {
  if (socket.readyState === socket.OPEN) socket.send(JSON.stringify(message));
}

const MIB = 1024 * 1024;
// Of the machine's memory, the share all the board's engines may fill with
// their tables by default, and at most this much: a page must not wait long
// for its engine to clear a huge table.
const MEMORY_SHARE = 4;
const DEFAULT_HASH_MB_MOST = 1024;

// The defaults for --hash-mb and --threads, for all engines together.
function machineDefaults() {
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  return {
    hashMb: Math.min(Math.floor(os.totalmem() / MIB / MEMORY_SHARE), DEFAULT_HASH_MB_MOST),
    threads: Math.max(cores, 1),
  };
}

// What each engine gets: the totals shared evenly among the most engines at
// once, so a page opened later gets as much as the first.
function engineShare(settings) {
  return {
    hashMb: Math.max(1, Math.floor(settings.hashMb / settings.maxEngines)),
    threads: Math.max(1, Math.floor(settings.threads / settings.maxEngines)),
  };
}

// One engine process for one page.
class EngineSession {
  constructor(socket, options, onEnd) {
    this.socket = socket;
    this.board = { width: 15, height: 15 };
    this.ended = false;
    this.onEnd = onEnd;
    this.child = spawn(options.enginePath, [], { cwd: options.engineDir, stdio: ['pipe', 'pipe', 'ignore'] });
    this.pid = this.child.pid;
    this.child.on('error', (err) => {
      send(socket, { type: 'error', text: `engine could not start: ${err.message}` });
      this.finish();
      socket.close();
    });
    this.child.on('exit', (code, signal) => {
      send(socket, { type: 'exit', text: `engine ended (${signal || code})` });
      this.finish();
    });
    this.child.stdin.on('error', () => {});  // a dead engine's pipe: 'exit' reports it
    // The table and threads are the server's to give, not the page's.
    const share = engineShare(options);
    this.child.stdin.write(`INFO HASH_SIZE ${share.hashMb * 1024}\nINFO THREAD_NUM ${share.threads}\n`);
    let pending = '';
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (chunk) => {
      pending += chunk;
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end).replace(/\r$/, '');
        pending = pending.slice(end + 1);
        send(socket, { type: 'engine', line });
      }
    });
  }

  receive(message) {
    const verdict = filterMessage(message, this.board);
    if (!verdict.ok) {
      send(this.socket, { type: 'refused', reason: verdict.reason });
      return;
    }
    if (verdict.board) this.board = verdict.board;
    if (this.ended || !this.child.stdin.writable) return;
    this.child.stdin.write(verdict.lines.join('\n') + '\n');
  }

  // Called when the page goes away: the engine ends at once, by its pid.
  kill() {
    if (!this.ended && this.pid !== undefined) {
      try {
        process.kill(this.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    this.finish();
  }

  finish() {
    if (this.ended) return;
    this.ended = true;
    this.onEnd(this);
  }
}

// options: host, port, enginePath, maxEngines, engineDir (the engines' working
// folder), hashMb and threads (for all engines together).
function createBoardServer(options) {
  const settings = {
    host: '127.0.0.1',
    port: 8080,
    maxEngines: 4,
    engineDir: os.tmpdir(),
    ...machineDefaults(),
    ...Object.fromEntries(Object.entries(options).filter(([, v]) => v !== undefined)),
  };
  const sessions = new Set();
  const files = listPageFiles();
  let hosts = new Set();  // known once listening: the port may be picked then
  const httpServer = http.createServer((req, res) => {
    const refusal = hostRefusal(req, hosts);
    if (refusal) answer(res, ...refusal);
    else servePage(req, res, files);
  });
  const wss = new WebSocketServer({ noServer: true, maxPayload: SOCKET_MAX_PAYLOAD });
  httpServer.on('upgrade', (req, socket, head) => {
    socket.on('error', () => socket.destroy());
    const refusal = socketRefusal(req, hosts);
    if (refusal) refuseUpgrade(socket, refusal);
    else wss.handleUpgrade(req, socket, head, (ws) => wss.emit('connection', ws, req));
  });

  wss.on('connection', (socket) => {
    if (sessions.size >= settings.maxEngines) {
      send(socket, {
        type: 'limit',
        text: `All ${settings.maxEngines} engines of this server are in use; close another board page and reload.`,
      });
      socket.close(1013, 'engine limit');
      return;
    }
    const session = new EngineSession(socket, settings, (s) => sessions.delete(s));
    sessions.add(session);
    send(socket, { type: 'ready', pid: session.pid, maxMessageBytes: MAX_MESSAGE_BYTES, turnTimeMs: TURN_TIME_MS, solveTimeMs: SOLVE_TIME_MS, engine: engineShare(settings) });
    socket.on('message', (data, isBinary) => {
      if (isBinary) {
        send(socket, { type: 'refused', reason: 'text messages only' });
        return;
      }
      session.receive(data.toString('utf8'));
    });
    socket.on('close', () => session.kill());
    socket.on('error', () => session.kill());
  });

  return {
    httpServer,
    sessions,
    engineDir: settings.engineDir,  // the engines' working folder: they log under its log/
    listen() {
      return new Promise((resolve, reject) => {
        httpServer.once('error', reject);
        httpServer.listen(settings.port, settings.host, () => {
          const { address, port } = httpServer.address();
          hosts = acceptedHosts(settings.host, port);
          const host = address.includes(':') ? `[${address}]` : address;
          resolve(`http://${host}:${port}/`);
        });
      });
    },
    close() {
      for (const s of [...sessions]) s.kill();
      for (const client of wss.clients) client.terminate();
      wss.close();
      return new Promise((resolve) => httpServer.close(() => resolve()));
    },
  };
}

module.exports = { createBoardServer, machineDefaults };
