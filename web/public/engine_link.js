// The page's side of the WebSocket: one request at a time, each waiting for
// the reply line its command produces.

const MOVE_LINE = /^(\d+),(\d+)$/;
// A swap opening's answer: SWAP, one move, or the stones proposed.
const SWAP_LINE = /^(SWAP|\d+,\d+( \d+,\d+)*)$/;

export class EngineLink {
  // handlers: onReport(line), onNote(kind, text), onClosed(text)
  constructor(handlers) {
    this.handlers = handlers;
    this.chain = Promise.resolve();
    this.pending = null;
    this.socket = null;
    this.stopWanted = false;
  }

  // Resolves with the server's 'ready' message, which carries its limits.
  connect() {
    const url = `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/engine`;
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(url);
      this.socket = socket;
      socket.onmessage = (event) => {
        const message = JSON.parse(event.data);
        if (message.type === 'ready') resolve(message);
        else if (message.type === 'limit') reject(new Error(message.text));
        else this.receive(message);
      };
      socket.onerror = () => reject(new Error('no connection to the board server'));
      socket.onclose = () => {
        this.fail(new Error('connection closed'));
        this.handlers.onClosed('The connection to the engine is closed; reload the page to start a new one.');
      };
    });
  }

  receive(message) {
    if (message.type === 'engine') this.engineLine(message.line);
    else if (message.type === 'refused') {
      this.handlers.onNote(`Refused by the server: ${message.reason}`);
      this.fail(new Error(`refused by the server: ${message.reason}`));
    }
    else if (message.type === 'exit' || message.type === 'error') {
      this.fail(new Error(message.text));
      this.handlers.onClosed(message.text);
    }
  }

  engineLine(line) {
    if (line.startsWith('MESSAGE')) {
      if (line.includes('BAD COMMAND')) this.fail(new Error(line));
      // A stopped search's last report covers an unfinished iteration; a
      // search the page stops at once was never asked for by the player.
      else if (!(this.pending && this.pending.stopped)) this.handlers.onReport(line);
      return;
    }
    if (line.startsWith('DEBUG')) return;
    if (line.startsWith('ERROR')) {
      this.fail(new Error(line));
      return;
    }
    const p = this.pending;
    if (!p) return;
    if ((p.expect === 'ok' && line === 'OK') || (p.expect === 'forbid' && line.startsWith('FORBID')) ||
        (p.expect === 'move' && MOVE_LINE.test(line)) || (p.expect === 'swap' && SWAP_LINE.test(line)) ||
        (p.expect === 'solve' && line.startsWith('SOLVE '))) {
      this.pending = null;
      if (p.expect === 'move') {
        const m = MOVE_LINE.exec(line);
        p.resolve({ x: Number(m[1]), y: Number(m[2]) });
      } else {
        p.resolve(line);
      }
    }
  }

  fail(error) {
    const p = this.pending;
    this.pending = null;
    this.stopWanted = false;
    if (p) p.reject(error);
  }

  // Sends `text` after the requests before it are answered. expect: 'ok',
  // 'forbid', 'move', 'swap', 'solve' or 'none'. `stopAtOnce` follows the command with YXSTOP.
  request(text, expect, { stopAtOnce = false } = {}) {
    const run = () => new Promise((resolve, reject) => {
      if (!this.socket || this.socket.readyState !== WebSocket.OPEN) {
        reject(new Error('not connected'));
        return;
      }
      const stopNow = stopAtOnce || (expect === 'move' && this.stopWanted);
      if (expect !== 'none') this.pending = { expect, resolve, reject, quiet: stopAtOnce, stopped: stopNow };
      this.socket.send(text);
      // A stop asked for before this search was sent applies to it (not to a
      // search that is stopped at once anyway).
      if (stopNow) this.socket.send('YXSTOP');
      if (expect === 'move' && !stopAtOnce) this.stopWanted = false;
      if (expect === 'none') resolve();
    });
    const result = this.chain.then(run, run);
    this.chain = result.catch(() => {});
    return result;
  }

  // Ends the running search now, past the queue; when the search command is
  // still queued, it is stopped as soon as it is sent.
  stopSearch() {
    if (this.pending && this.pending.expect === 'move' && !this.pending.quiet) {
      this.pending.stopped = true;
      if (this.socket && this.socket.readyState === WebSocket.OPEN) this.socket.send('YXSTOP');
    } else {
      this.stopWanted = true;
    }
  }
}
