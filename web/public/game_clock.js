// A game clock: the time left per colour, counted down for the side to move.
import { otherColour } from './game.js';

const MOST_INCREMENT_MS = 60000;

export class GameClock {
  constructor() {
    this.stop();
    this.on = false;
  }

  // minutes per game (0: no clock) and seconds added per move; `first` moves next.
  start(minutes, incrementSeconds, first) {
    this.on = Number.isFinite(minutes) && minutes > 0;
    this.totalMs = this.on ? Math.round(minutes * 60000) : 0;
    const increment = this.on && Number.isFinite(incrementSeconds) ? Math.round(incrementSeconds * 1000) : 0;
    this.incrementMs = Math.min(Math.max(increment, 0), MOST_INCREMENT_MS);
    this.left = { B: this.totalMs, W: this.totalMs };
    this.running = this.on ? first : null;
    this.since = performance.now();
  }

  // A game without a clock.
  off() {
    this.on = false;
    this.running = null;
  }

  leftFor(colour) {
    return this.left[colour] - (this.running === colour ? performance.now() - this.since : 0);
  }

  // `colour` has moved: its time is taken, its increment given, the other's clock runs.
  moved(colour) {
    if (!this.on || this.running === null) return;
    const now = performance.now();
    if (this.running === colour) this.left[colour] -= now - this.since;
    this.left[colour] += this.incrementMs;
    this.running = otherColour(colour);
    this.since = now;
  }

  stop() {
    if (this.running) this.left[this.running] = this.leftFor(this.running);
    this.running = null;
  }
}

export function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
