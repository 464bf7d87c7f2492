// Draws the board as SVG and reports clicks on its points.
import { BLACK, colourOfMove, otherColour } from './game.js';

const CELL = 34;
const MARGIN = 40;  // room for the coordinates
const SVG_NS = 'http://www.w3.org/2000/svg';

function element(name, attributes, parent, text) {
  const e = document.createElementNS(SVG_NS, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  if (parent) parent.appendChild(e);
  return e;
}

// Star points of the usual boards; other sizes get the centre only when it exists.
function starPoints(w, h) {
  if (w === 15 && h === 15) return [[3, 3], [11, 3], [7, 7], [3, 11], [11, 11]];
  const points = [];
  if (w % 2 === 1 && h % 2 === 1) points.push([(w - 1) / 2, (h - 1) / 2]);
  if (w >= 13 && h >= 13) points.push([3, 3], [w - 4, 3], [3, h - 4], [w - 4, h - 4]);
  return points;
}

export class BoardView {
  constructor(svg, onPoint) {
    this.svg = svg;
    this.onPoint = onPoint;
  }

  px(i) {
    return MARGIN + i * CELL;
  }

  // The grid, the coordinates and the click targets: drawn again only when the size changes.
  drawFrame(w, h) {
    const svg = this.svg;
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    const size = (n) => 2 * MARGIN + (n - 1) * CELL;
    svg.setAttribute('viewBox', `0 0 ${size(w)} ${size(h)}`);
    svg.style.aspectRatio = `${size(w)} / ${size(h)}`;

    const defs = element('defs', {}, svg);
    const black = element('radialGradient', { id: 'stone-black', cx: '35%', cy: '30%', r: '70%' }, defs);
    element('stop', { offset: '0%', 'stop-color': '#6b6b6b' }, black);
    element('stop', { offset: '100%', 'stop-color': '#050505' }, black);
    const white = element('radialGradient', { id: 'stone-white', cx: '35%', cy: '30%', r: '75%' }, defs);
    element('stop', { offset: '0%', 'stop-color': '#ffffff' }, white);
    element('stop', { offset: '100%', 'stop-color': '#c9c9c2' }, white);

    element('rect', { x: 0, y: 0, width: size(w), height: size(h), class: 'wood', rx: 6 }, svg);
    const grid = element('g', { class: 'grid' }, svg);
    for (let x = 0; x < w; ++x) element('line', { x1: this.px(x), y1: this.px(0), x2: this.px(x), y2: this.px(h - 1) }, grid);
    for (let y = 0; y < h; ++y) element('line', { x1: this.px(0), y1: this.px(y), x2: this.px(w - 1), y2: this.px(y) }, grid);
    element('rect', { x: this.px(0), y: this.px(0), width: (w - 1) * CELL, height: (h - 1) * CELL, class: 'edge' }, grid);
    for (const [x, y] of starPoints(w, h)) element('circle', { cx: this.px(x), cy: this.px(y), r: 3.5, class: 'star' }, grid);

    const labels = element('g', { class: 'coords' }, svg);
    for (let x = 0; x < w; ++x) {
      const letter = String.fromCharCode(97 + x);
      element('text', { x: this.px(x), y: MARGIN / 2 + 2 }, labels, letter);
      element('text', { x: this.px(x), y: size(h) - MARGIN / 2 + 6 }, labels, letter);
    }
    for (let y = 0; y < h; ++y) {
      element('text', { x: MARGIN / 2 - 4, y: this.px(y) + 5 }, labels, String(h - y));
      element('text', { x: size(w) - MARGIN / 2 + 4, y: this.px(y) + 5 }, labels, String(h - y));
    }

    this.content = element('g', { class: 'content' }, svg);
    // One transparent target per point, so a click lands on a whole cell.
    const hits = element('g', { class: 'hits' }, svg);
    for (let x = 0; x < w; ++x) {
      for (let y = 0; y < h; ++y)
        element('rect', { x: this.px(x) - CELL / 2, y: this.px(y) - CELL / 2, width: CELL, height: CELL, class: 'hit', 'data-x': x, 'data-y': y }, hits);
    }
    hits.addEventListener('click', (event) => {
      const t = event.target;
      if (t.classList.contains('hit')) this.onPoint(Number(t.dataset.x), Number(t.dataset.y));
    });
    this.frameSize = `${w}x${h}`;
  }

  // The keyboard's point: a frame drawn on the board.
  drawCursor(cursor) {
    if (!cursor) return;
    const d = CELL * 0.5;
    element('rect', { x: this.px(cursor.x) - d, y: this.px(cursor.y) - d, width: 2 * d, height: 2 * d, class: 'cursor', 'data-x': cursor.x, 'data-y': cursor.y }, this.content);
  }

  // state: width, height, moves, showNumbers, forbidden, fiveLine, pv ({moves, first, firstNumber}), candidates, cursor
  render(state) {
    const { width: w, height: h } = state;
    if (this.frameSize !== `${w}x${h}`) this.drawFrame(w, h);
    const content = this.content;
    while (content.firstChild) content.removeChild(content.firstChild);

    const fiveSet = new Set((state.fiveLine || []).map((m) => m.x * 32 + m.y));
    const stones = element('g', { class: 'stones' }, content);
    state.moves.forEach((m, i) => {
      const colour = colourOfMove(i);
      const isLast = i === state.moves.length - 1;
      const g = element('g', { class: `stone ${colour === BLACK ? 'black' : 'white'}${isLast ? ' last' : ''}`, 'data-x': m.x, 'data-y': m.y, 'data-n': i + 1 }, stones);
      element('circle', { cx: this.px(m.x), cy: this.px(m.y), r: CELL * 0.46, fill: `url(#stone-${colour === BLACK ? 'black' : 'white'})` }, g);
      if (fiveSet.has(m.x * 32 + m.y)) element('circle', { cx: this.px(m.x), cy: this.px(m.y), r: CELL * 0.5, class: 'five' }, g);
      if (state.showNumbers) {
        element('text', { x: this.px(m.x), y: this.px(m.y) + 4.5, class: `number ${isLast ? 'last-number' : ''}` }, g, String(i + 1));
      } else if (isLast) {
        element('circle', { cx: this.px(m.x), cy: this.px(m.y), r: 4.5, class: 'last-mark' }, g);
      }
    });

    const marks = element('g', { class: 'marks' }, content);
    for (const f of state.forbidden || []) {
      const g = element('g', { class: 'forbid', 'data-x': f.x, 'data-y': f.y }, marks);
      const d = CELL * 0.22;
      element('line', { x1: this.px(f.x) - d, y1: this.px(f.y) - d, x2: this.px(f.x) + d, y2: this.px(f.y) + d }, g);
      element('line', { x1: this.px(f.x) - d, y1: this.px(f.y) + d, x2: this.px(f.x) + d, y2: this.px(f.y) - d }, g);
    }
    if (state.pv) {
      state.pv.moves.forEach((m, i) => {
        const colour = i % 2 === 0 ? state.pv.first : otherColour(state.pv.first);
        const g = element('g', { class: `pv-stone ${colour === BLACK ? 'black' : 'white'}`, 'data-x': m.x, 'data-y': m.y }, marks);
        element('circle', { cx: this.px(m.x), cy: this.px(m.y), r: CELL * 0.44 }, g);
        element('text', { x: this.px(m.x), y: this.px(m.y) + 4.5 }, g, String(state.pv.firstNumber + i));
      });
    }
    for (const c of state.candidates || []) {
      const g = element('g', { class: `candidate${c.rank === 1 ? ' best' : ''}`, 'data-x': c.x, 'data-y': c.y }, marks);
      element('rect', { x: this.px(c.x) - CELL * 0.45, y: this.px(c.y) - CELL * 0.3, width: CELL * 0.9, height: CELL * 0.6, rx: 4 }, g);
      element('text', { x: this.px(c.x), y: this.px(c.y) + 4 }, g, c.label);
    }
    this.drawCursor(state.cursor);
  }
}
