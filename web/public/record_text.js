// The record as text, the same for copy, files and links: the moves in the
// board's notation, led by the rule when it is not Renju and by the board's
// size when it is not 15 x 15 ("freestyle:12x8: f4g5"). A text without a rule
// is a Renju game, as every record was before the other rules.
import { DEFAULT_RULE, RULES, formatRecord, parseRecord } from './game.js';

const STANDARD_SIDE = 15;
const RULE_PREFIX = /^\s*([a-z]+)\s*:/i;
const SIZE_PREFIX = /^\s*(\d{1,2})\s*[x×]\s*(\d{1,2})\s*:/i;

export function recordText(moves, width, height, rule) {
  const size = width === STANDARD_SIDE && height === STANDARD_SIDE ? '' : `${width}x${height}:`;
  return `${rule === DEFAULT_RULE ? '' : `${rule}:`}${size}${formatRecord(moves, height)}`;
}

// { rule, width, height, moves }; a text without a size is read on the board in play. Throws with a reason.
export function readRecordText(text, width, height) {
  let rule = DEFAULT_RULE;
  const named = RULE_PREFIX.exec(text);
  if (named) {
    rule = named[1].toLowerCase();
    if (!Object.hasOwn(RULES, rule)) throw new Error(`"${named[1]}" is not a rule (${Object.keys(RULES).join(', ')})`);
    text = text.slice(named[0].length);
  }
  const m = SIZE_PREFIX.exec(text);
  if (m) {
    width = Number(m[1]);
    height = Number(m[2]);
    text = text.slice(m[0].length);
    if (![width, height].every((n) => n >= 5 && n <= 20)) throw new Error('board sides are 5 to 20');
  }
  return { rule, width, height, moves: parseRecord(text, width, height) };
}
