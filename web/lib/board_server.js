// The HTTP server for the page and the WebSocket that ties each page to an
// engine process of its own.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { WebSocketServer } = require('ws');
const { filterMessage, MAX_MESSAGE_BYTES } = require('./command_filter');

const PUBLIC_DIR = path.join(__dirname, '..', 'public');
const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.svg': 'image/svg+xml',
};
// Far above any legal message: what lies between this and the filter's limit
// is refused politely, what lies above closes the socket.
const SOCKET_MAX_PAYLOAD = 16 * MAX_MESSAGE_BYTES;

function serveStatic(req, res) {
  const url = new URL(req.url, 'http://localhost');
  const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
  // Only plain file names of the page's own folder.
  if (!/^[a-z_]+\.(html|css|js)$/.test(name) || req.method !== 'GET') {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found\n');
    return;
  }
  fs.readFile(path.join(PUBLIC_DIR, name), (err, data) => {
    if (err) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
      return;
    }
    res.writeHead(200, { 'Content-Type': CONTENT_TYPES[path.extname(name)], 'Cache-Control': 'no-store' });
    res.end(data);
  });
}

function send(socket, message) {
  if (socket.readyState === socket.OPEN) socket.send(JSON.stringify(message));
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

// options: host, port, enginePath, maxEngines, engineDir.
function createBoardServer(options) {
  const settings = {
    host: '127.0.0.1',
    port: 8080,
    maxEngines: 4,
    engineDir: os.tmpdir(),
    ...options,
  };
  const sessions = new Set();
  const httpServer = http.createServer(serveStatic);
  const wss = new WebSocketServer({ server: httpServer, path: '/engine', maxPayload: SOCKET_MAX_PAYLOAD });

  wss.on('connection', (socket, req) => {
    // Another site open in the same browser must not drive the engine.
    const origin = req.headers.origin;
    if (origin !== undefined && new URL(origin).host !== req.headers.host) {
      socket.close(1008, 'foreign origin');
      return;
    }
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
    send(socket, { type: 'ready', pid: session.pid, maxMessageBytes: MAX_MESSAGE_BYTES });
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
    listen() {
      return new Promise((resolve, reject) => {
        httpServer.once('error', reject);
        httpServer.listen(settings.port, settings.host, () => {
          const { address, port } = httpServer.address();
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

module.exports = { createBoardServer };
