// The engine's score in the player's terms: whose side it favours, Black's
// winning chance, and proven results in moves of the winner.
import { BLACK, WHITE, otherColour } from './game.js';

// Score (in the engine's reported units) at which the side ahead wins about
// three games in four.
const CHANCE_SCALE = 100;

// "+M17", "-M16", "-63" for the side to move into { proven, plies, score }.
export function parseEv(ev) {
  const m = /^([+-])M(\d+)$/.exec(ev);
  if (m) return { proven: m[1] === '+' ? 1 : -1, plies: Number(m[2]), score: 0 };
  return { proven: 0, plies: 0, score: Number(ev) || 0 };
}

// Black's winning chance, 0..1, from an ev reported for `side` to move.
export function blackChance(ev, side) {
  const e = parseEv(ev);
  const forSide = e.proven ? (e.proven > 0 ? 1 : 0) : 1 / (1 + Math.exp(-e.score / CHANCE_SCALE * Math.log(3)));
  return side === BLACK ? forSide : 1 - forSide;
}

function name(colour) {
  return colour === BLACK ? 'Black' : 'White';
}

// The score as "Black +63" (for the side ahead), "Even 0" or "White wins in 9".
export function evText(ev, side) {
  const e = parseEv(ev);
  if (e.proven) return `${name(e.proven > 0 ? side : otherColour(side))} wins in ${Math.ceil(e.plies / 2)}`;
  if (e.score === 0) return 'Even 0';
  const ahead = e.score < 0 ? otherColour(side) : side;
  return `${name(ahead)} +${Math.abs(e.score)}`;
}

// A sentence for the panel.
export function evWords(ev, side) {
  const e = parseEv(ev);
  if (e.proven) return `${evText(ev, side)} (proven).`;
  const chance = blackChance(ev, side);
  const ahead = chance >= 0.5 ? BLACK : WHITE;
  const lead = Math.abs(chance - 0.5);
  if (lead < 0.05) return 'The position is even.';
  const how = lead < 0.15 ? 'slightly better' : lead < 0.35 ? 'better' : 'winning';
  return `${name(ahead)} is ${how} (${Math.round(Math.max(chance, 1 - chance) * 100)} % to win).`;
}

// The same in a few letters for the marks on the board: "B+63", "W#9".
export function evShort(ev, side) {
  return evText(ev, side).replace(/^(.)\w+ wins in /, '$1#').replace(/^(.)\w+ /, '$1');
}
