// Plain HTTP requests with full control of the path and the headers, for the
// requests a browser would never send.
'use strict';
const crypto = require('crypto');
const http = require('http');

const WEBSOCKET_HEADERS = {
  Connection: 'Upgrade',
  Upgrade: 'websocket',
  'Sec-WebSocket-Version': '13',
};

// Resolves with { status, body }; `headers` may replace Host, `setHost: false` drops it.
function request(url, { path = '/', method = 'GET', headers = {}, setHost = true } = {}) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const req = http.request({ hostname, port, path, method, headers, setHost }, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (body += chunk));
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

// A WebSocket handshake; resolves with the status the server answers (101 when
// it accepts, and the socket is then closed at once).
function upgrade(url, { path = '/engine', headers = {} } = {}) {
  const { hostname, port } = new URL(url);
  const key = crypto.randomBytes(16).toString('base64');
  return new Promise((resolve, reject) => {
    const req = http.request({
      hostname, port, path, headers: { ...WEBSOCKET_HEADERS, 'Sec-WebSocket-Key': key, ...headers },
    });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve(res.statusCode);
    });
    req.on('response', (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('error', reject);
    req.end();
  });
}

module.exports = { request, upgrade };
