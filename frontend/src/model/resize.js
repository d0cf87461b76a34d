// The eight resize handles of a (possibly turned) frame and what dragging
// one does: the point opposite the handle stays where it is on screen.
import { boundingBox, centreOf, midpoint, mod360, rotatePoint } from './boxes.js'
import { boxLine, snapBox } from './snapping.js'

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

// Pointer step for measuring how the drawn box follows the pointer.
const PROBE = 16
const AXIS_NAMES = ['x', 'y']

// The drawn box of the frame a resize gives for pointer m, or null.
function drawnAt(grip, m) {
  const frame = resizeTo(grip, m)
  return frame && boundingBox({ ...frame, rotate: grip.rotate })
}

// How line `share` of the drawn box along `axis` moves per pixel of pointer
// movement in x and in y. The drawn box of a frame of fixed rotation moves
// linearly with the pointer, so one step each way measures it.
function lineGradient(grip, m, axis, share) {
  const at = (p) => {
    const box = drawnAt(grip, p)
    return box && boxLine(box, axis, share)
  }
  const here = at(m)
  return ['x', 'y'].map((k) => {
    for (const step of [PROBE, -PROBE]) {
      const there = at({ ...m, [k]: m[k] + step })
      if (there !== null) return (there - here) / step
    }
    return 0
  })
}

const dot = (a, b) => a[0] * b[0] + a[1] * b[1]

// The pointer movement that moves the snapped lines by what snapping asks:
// each constraint is { gradient, by }. Two lines along one direction (a
// side handle) cannot both be met: the nearer snap is kept.
function pointerShift(constraints) {
  if (constraints.length === 2) {
    const [a, b] = constraints
    const det = a.gradient[0] * b.gradient[1] - a.gradient[1] * b.gradient[0]
    if (Math.abs(det) > 1e-6) {
      return {
        x: (a.by * b.gradient[1] - b.by * a.gradient[1]) / det,
        y: (b.by * a.gradient[0] - a.by * b.gradient[0]) / det,
        kept: constraints,
      }
    }
    constraints = [Math.abs(a.by) <= Math.abs(b.by) ? a : b]
  }
  const [c] = constraints
  const k = c.by / dot(c.gradient, c.gradient)
  return { x: c.gradient[0] * k, y: c.gradient[1] * k, kept: constraints }
}

// A resize to pointer m whose drawn box snaps: the lines of the drawn box
// that follow the pointer snap to the targets (drawn boxes) and the page,
// whatever the frame's rotation. Returns { frame, guides }; frame is null
// when the resize turns the frame inside out.
export function snappedResize(grip, m, targets, page) {
  const frame = resizeTo(grip, m)
  const drawn = frame && boundingBox({ ...frame, rotate: grip.rotate })
  if (!drawn) return { frame, guides: [] }
  const gradients = {}
  const shares = {}
  for (const axis of AXIS_NAMES) {
    shares[axis] = []
    for (const share of [0, 1]) {
      const g = lineGradient(grip, m, axis, share)
      if (Math.hypot(...g) > 0.1) {
        gradients[`${axis}${share}`] = g
        shares[axis].push(share)
      }
    }
  }
  const snap = snapBox(drawn, targets, page, { shares })
  const wanted = AXIS_NAMES.filter((axis) => snap.lines[axis] !== null).map((axis) => ({
    axis,
    share: snap.lines[axis],
    gradient: gradients[`${axis}${snap.lines[axis]}`],
    at: boxLine(drawn, axis, snap.lines[axis]) + (axis === 'x' ? snap.dx : snap.dy),
  }))
  if (wanted.length === 0) return { frame, guides: [] }
  // The frame is whole pixels: a second step takes up what rounding left.
  let best = { frame, miss: Infinity, kept: [] }
  let off = wanted.map((c) => ({ ...c, by: c.at - boxLine(drawn, c.axis, c.share) }))
  const pointer = { ...m }
  for (let step = 0; step < 2; step++) {
    const shift = pointerShift(off)
    pointer.x += shift.x
    pointer.y += shift.y
    const next = resizeTo(grip, pointer)
    if (!next) break
    const box = boundingBox({ ...next, rotate: grip.rotate })
    off = shift.kept.map((c) => ({ ...c, by: c.at - boxLine(box, c.axis, c.share) }))
    const miss = Math.max(...off.map((c) => Math.abs(c.by)))
    if (miss < best.miss) best = { frame: next, miss, kept: shift.kept }
  }
  const kept = new Set(best.kept.map((c) => c.axis))
  return { frame: best.frame, guides: snap.guides.filter((g) => kept.has(g.axis)) }
}
