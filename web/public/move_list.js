// The move list: the main line one move a row, each branch indented under the
// move it replaces. Every move is a button that goes to its position.
import { squareName } from './game.js';

function moveButton(node, ply, height, current, marked) {
  const b = document.createElement('button');
  b.className = 'move';
  if (node === current) {
    b.classList.add('current');
    b.setAttribute('aria-current', 'true');
  }
  if (marked.has(node.id)) b.classList.add('mistake');
  b.dataset.id = String(node.id);
  b.dataset.ply = String(ply);
  b.textContent = `${ply}. ${squareName(node.move.x, node.move.y, height)}`;
  return b;
}

// The line starting at `node` (move number `ply`) into `box`; branches off
// each move of it into blocks after that move.
function renderLine(box, node, ply, context, main) {
  for (let n = node, k = ply; n; n = n.children[0], ++k) {
    const row = main ? document.createElement('li') : box;
    row.appendChild(moveButton(n, k, context.height, context.current, context.marked));
    if (n === n.parent.children[0]) {
      for (const alternative of n.parent.children.slice(1)) {
        const branch = document.createElement('div');
        branch.className = 'branch';
        renderLine(branch, alternative, k, context, false);
        row.appendChild(branch);
      }
    }
    if (main) box.appendChild(row);
  }
}

// marked: ids of the moves the review found wanting.
export function renderMoveList(list, tree, height, marked = new Set()) {
  list.textContent = '';
  const first = tree.root.children[0];
  if (first) renderLine(list, first, 1, { height, current: tree.current, marked }, true);
  // Keep the current move in the list's view without scrolling the page.
  const current = list.querySelector('.current');
  if (!current) return;
  const top = current.offsetTop;
  if (top < list.scrollTop || top + current.offsetHeight > list.scrollTop + list.clientHeight)
    list.scrollTop = top - list.clientHeight / 2;
}
