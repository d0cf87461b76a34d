// Plane geometry of component frames on the canvas. A frame is
// { left, top, width, height, rotate } in canvas pixels, turned by `rotate`
// degrees clockwise about its centre (y grows downwards).

export const mod360 = (a) => ((a % 360) + 360) % 360

export function centreOf(box) {
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 }
}

export function midpoint(a, b) {
  return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }
}

// Point x turned about o by a degrees, as the frame's CSS rotation turns it.
export function rotatePoint(x, o, a) {
  const r = (a * Math.PI) / 180
  const cos = Math.cos(r)
  const sin = Math.sin(r)
  const dx = x.x - o.x
  const dy = x.y - o.y
  return { x: o.x + dx * cos - dy * sin, y: o.y + dx * sin + dy * cos }
}

// The axis-aligned box that the turned frame covers on screen.
export function boundingBox(box) {
  const r = ((box.rotate || 0) * Math.PI) / 180
  const cos = Math.abs(Math.cos(r))
  const sin = Math.abs(Math.sin(r))
  const width = box.width * cos + box.height * sin
  const height = box.height * cos + box.width * sin
  const c = centreOf(box)
  return { left: c.x - width / 2, top: c.y - height / 2, width, height }
}

export function unionBox(boxes) {
  const left = Math.min(...boxes.map((b) => b.left))
  const top = Math.min(...boxes.map((b) => b.top))
  const right = Math.max(...boxes.map((b) => b.left + b.width))
  const bottom = Math.max(...boxes.map((b) => b.top + b.height))
  return { left, top, width: right - left, height: bottom - top }
}

// The rectangle spanned by two corner points, in either order.
export function rectBetween(a, b) {
  return { left: Math.min(a.x, b.x), top: Math.min(a.y, b.y), width: Math.abs(a.x - b.x), height: Math.abs(a.y - b.y) }
}

export function contains(outer, inner) {
  return (
    inner.left >= outer.left &&
    inner.top >= outer.top &&
    inner.left + inner.width <= outer.left + outer.width &&
    inner.top + inner.height <= outer.top + outer.height
  )
}
