// The record as text, the same for copy, files and links: the moves in the
// board's notation, led by the board's size when it is not 15 x 15
// ("12x8: f4g5").
import { formatRecord, parseRecord } from './game.js';

const STANDARD_SIDE = 15;
const SIZE_PREFIX = /^\s*(\d{1,2})\s*[x×]\s*(\d{1,2})\s*:/i;

export function recordText(moves, width, height) {
  const body = formatRecord(moves, height);
  return width === STANDARD_SIDE && height === STANDARD_SIDE ? body : `${width}x${height}:${body}`;
}

// { width, height, moves }; a text without a size is read on the board in play. Throws with a reason.
export function readRecordText(text, width, height) {
  const m = SIZE_PREFIX.exec(text);
  if (m) {
    width = Number(m[1]);
    height = Number(m[2]);
    text = text.slice(m[0].length);
    if (![width, height].every((n) => n >= 5 && n <= 20)) throw new Error('board sides are 5 to 20');
  }
  return { width, height, moves: parseRecord(text, width, height) };
}
