// The eight resize handles of a (possibly turned) frame and what dragging
// one does: the point opposite the handle stays where it is on screen.
import { centreOf, midpoint, mod360, rotatePoint } from './boxes.js'

export const HANDLES = ['lt', 't', 'rt', 'r', 'rb', 'b', 'lb', 'l']

// Direction each handle points to on an unturned frame, clockwise from
// north-west in 45° steps.
const BASE_ANGLE = { lt: 0, t: 45, rt: 90, r: 135, rb: 180, b: 225, lb: 270, l: 315 }
const DIRECTIONS = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']

// Each direction owns 45° starting 22° before it (so "n" is [23, 68)).
export function handleCursor(handle, rotate) {
  const a = mod360(BASE_ANGLE[handle] + rotate)
  return `${DIRECTIONS[Math.floor(mod360(a + 22) / 45)]}-resize`
}

// The handle's place on the unturned frame, relative to its top-left
// corner; side handles sit at ⌊h / 2⌋.
export function handleOffset(handle, width, height) {
  const x = handle.includes('l') ? 0 : handle.includes('r') ? width : width / 2
  const y = handle.includes('t') ? 0 : handle.includes('b') ? height : Math.floor(height / 2)
  return { x, y }
}

// The handle's centre on the canvas, where it is drawn.
export function handlePoint(box, handle) {
  const o = handleOffset(handle, box.width, box.height)
  return rotatePoint({ x: box.left + o.x, y: box.top + o.y }, centreOf(box), box.rotate || 0)
}

// What a press on a handle notes: the handle's centre p and the opposite
// point q, both fixed for the whole drag.
export function startResize(box, handle) {
  const c = centreOf(box)
  const p = handlePoint(box, handle)
  return {
    handle,
    p,
    q: { x: 2 * c.x - p.x, y: 2 * c.y - p.y },
    rotate: box.rotate || 0,
    width: box.width,
    height: box.height,
  }
}

const distance = (a, b) => Math.hypot(a.x - b.x, a.y - b.y)

// The frame for pointer m, or null when a corner drag would turn it inside
// out.
export function resizeTo(grip, m) {
  return grip.handle.length === 2 ? resizeCorner(grip, m) : resizeEdge(grip, m)
}

// The new frame has the pointer and q as opposite corners: its centre is
// their midpoint, and turned back about it they give the unturned edges.
function resizeCorner({ handle, q, rotate }, m) {
  const centre = midpoint(m, q)
  const m1 = rotatePoint(m, centre, -rotate)
  const q1 = rotatePoint(q, centre, -rotate)
  const fromLeft = handle.includes('l')
  const fromTop = handle.includes('t')
  const box = {
    left: Math.round(fromLeft ? m1.x : q1.x),
    top: Math.round(fromTop ? m1.y : q1.y),
    width: Math.round(fromLeft ? q1.x - m1.x : m1.x - q1.x),
    height: Math.round(fromTop ? q1.y - m1.y : m1.y - q1.y),
  }
  return box.width > 0 && box.height > 0 ? box : null
}

// The pointer is projected onto the frame's own axis through p; the span
// from there to q is the new height (t, b) or width (l, r).
function resizeEdge({ handle, p, q, rotate, width, height }, m) {
  const r = rotatePoint(m, p, -rotate)
  const vertical = handle === 't' || handle === 'b'
  const along = rotatePoint(vertical ? { x: p.x, y: r.y } : { x: r.x, y: p.y }, p, rotate)
  const span = Math.round(distance(along, q))
  const centre = midpoint(along, q)
  const w = vertical ? width : span
  const h = vertical ? span : height
  return { left: Math.round(centre.x - w / 2), top: Math.round(centre.y - h / 2), width: w, height: h }
}
