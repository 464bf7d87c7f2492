// The review's graph: Black's winning chance after each move, mistakes marked.
const SVG_NS = 'http://www.w3.org/2000/svg';
const WIDTH = 240;
const HEIGHT = 90;
const PAD = 4;

function element(name, attributes, parent) {
  const e = document.createElementNS(SVG_NS, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  parent.appendChild(e);
  return e;
}

// x position of move k (1..count).
function xOf(k, count) {
  return PAD + (count <= 1 ? 0 : ((k - 1) / (count - 1)) * (WIDTH - 2 * PAD));
}

// chances[k - 1]: Black's chance after move k; bad: move numbers marked; here: the move on the board.
export function drawGraph(svg, chances, bad, here) {
  svg.textContent = '';
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  const y = (c) => PAD + (1 - c) * (HEIGHT - 2 * PAD);
  const count = chances.length;
  element('line', { x1: 0, y1: y(0.5), x2: WIDTH, y2: y(0.5), class: 'half' }, svg);
  if (here >= 1 && here <= count) element('line', { x1: xOf(here, count), y1: 0, x2: xOf(here, count), y2: HEIGHT, class: 'here' }, svg);
  element('polyline', { points: chances.map((c, i) => `${xOf(i + 1, count)},${y(c)}`).join(' '), class: 'line' }, svg);
  chances.forEach((c, i) => {
    const p = element('circle', { cx: xOf(i + 1, count), cy: y(c), r: bad.has(i + 1) ? 3 : 1.6, class: `point${bad.has(i + 1) ? ' bad' : ''}` }, svg);
    p.dataset.move = String(i + 1);
  });
}

// The move nearest to a click on the graph.
export function moveAt(svg, event, count) {
  const box = svg.getBoundingClientRect();
  const x = ((event.clientX - box.left) / box.width) * WIDTH;
  const k = Math.round(((x - PAD) / (WIDTH - 2 * PAD)) * (count - 1)) + 1;
  return Math.min(Math.max(k, 1), count);
}
