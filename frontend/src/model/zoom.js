// Zoom choices of the designer: the slider's range, the zoom at which the
// page fits a viewport, and wheel steps.
export const MIN_ZOOM = 30
export const MAX_ZOOM = 100
export const WHEEL_STEP = 5

const clamp = (z) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z))

// The largest whole zoom at which a canvas of design size fits the
// viewport (both in pixels), within the slider's range.
export function fitZoom(canvas, viewport) {
  const z = Math.floor(Math.min((viewport.width / canvas.width) * 100, (viewport.height / canvas.height) * 100))
  return clamp(Number.isFinite(z) ? z : MIN_ZOOM)
}

// One wheel notch: up zooms in, down out.
export function wheelZoom(scale, deltaY) {
  if (deltaY === 0) return scale
  return clamp(scale + (deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP))
}

// How a frame laid out at zoom `drawnAt` is shown at zoom `shownAt` without
// laying it out again: scaled about its own centre and moved so that the
// centre lands where the zoom puts it. box: its record's box, at `shownAt`.
export function zoomedPlacement(box, drawnAt, shownAt) {
  const k = shownAt / drawnAt
  const centre = (start, length) => ((start + length / 2) * drawnAt) / shownAt
  return { scale: k, dx: (k - 1) * centre(box.left, box.width), dy: (k - 1) * centre(box.top, box.height) }
}
