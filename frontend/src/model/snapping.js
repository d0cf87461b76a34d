// Snapping of a moved or resized box to the page and to other components,
// and the guides that show it. Boxes are drawn boxes { left, top, width,
// height } in canvas pixels (a turned frame snaps by what it draws).

export const SNAP_DISTANCE = 5

const AXES = {
  x: { start: 'left', size: 'width', across: 'y' },
  y: { start: 'top', size: 'height', across: 'x' },
}
// Lines of a box along an axis: start, centre, end.
const EDGES = [0, 0.5, 1]

const lineAt = (box, axis, share) => box[AXES[axis].start] + box[AXES[axis].size] * share
const startOf = (box, axis) => box[AXES[axis].start]
const endOf = (box, axis) => box[AXES[axis].start] + box[AXES[axis].size]

// The page is a target too: its edges and centre lines.
const pageBox = (page) => ({ left: 0, top: 0, width: page.width, height: page.height })

// The shift along one axis that brings one of the box's lines (those named
// in `shares`) onto the nearest target line within `distance`, and which
// line it moves: { shift, share }, share null (shift 0) when none is near.
function nearestShift(box, axis, shares, targets, distance) {
  let best = { shift: 0, share: null }
  for (const share of shares) {
    const from = lineAt(box, axis, share)
    for (const t of targets) {
      for (const ts of EDGES) {
        const d = lineAt(t, axis, ts) - from
        if (Math.abs(d) <= distance && (best.share === null || Math.abs(d) < Math.abs(best.shift))) {
          best = { shift: d, share }
        }
      }
    }
  }
  return best
}

// Guide lines where the (snapped) box's lines meet target lines: each
// { axis, at, from, to } runs along the other axis over both boxes.
function guidesOf(box, axis, shares, targets) {
  const across = AXES[axis].across
  const guides = []
  for (const share of shares) {
    const at = lineAt(box, axis, share)
    for (const t of targets) {
      if (!EDGES.some((ts) => Math.abs(lineAt(t, axis, ts) - at) < 0.5)) continue
      guides.push({
        axis,
        at,
        from: Math.min(startOf(box, across), startOf(t, across)),
        to: Math.max(endOf(box, across), endOf(t, across)),
      })
    }
  }
  return guides
}

// options.shares: which lines of the box may snap per axis, e.g. a resize
// by the left handle { x: [0], y: [] }. Returns { dx, dy, guides, lines }
// where lines.x and lines.y name the share that snapped (or null).
export function snapBox(box, others, page, { distance = SNAP_DISTANCE, shares = { x: EDGES, y: EDGES } } = {}) {
  const targets = [pageBox(page), ...others]
  const x = nearestShift(box, 'x', shares.x, targets, distance)
  const y = nearestShift(box, 'y', shares.y, targets, distance)
  const moved = { ...box, left: box.left + x.shift, top: box.top + y.shift }
  return {
    dx: x.shift,
    dy: y.shift,
    guides: [...guidesOf(moved, 'x', shares.x, targets), ...guidesOf(moved, 'y', shares.y, targets)],
    lines: { x: x.share, y: y.share },
  }
}

// The position of line `share` of a box along `axis` ('x' or 'y').
export const boxLine = lineAt

const overlaps = (a, b, axis) => startOf(a, axis) < endOf(b, axis) && startOf(b, axis) < endOf(a, axis)

// The distances from the box to its nearest neighbour on each side among
// those that face it: { axis, from, to, at, distance }, a segment along
// `axis` at `at` on the other axis.
export function neighbourGaps(box, others) {
  const gaps = []
  for (const axis of ['x', 'y']) {
    const across = AXES[axis].across
    const facing = others.filter((o) => overlaps(box, o, across))
    const before = facing.filter((o) => endOf(o, axis) <= startOf(box, axis))
    const after = facing.filter((o) => startOf(o, axis) >= endOf(box, axis))
    const nearestBefore = before.sort((a, b) => endOf(b, axis) - endOf(a, axis))[0]
    const nearestAfter = after.sort((a, b) => startOf(a, axis) - startOf(b, axis))[0]
    const middle = (o) =>
      (Math.max(startOf(box, across), startOf(o, across)) + Math.min(endOf(box, across), endOf(o, across))) / 2
    if (nearestBefore) {
      const from = endOf(nearestBefore, axis)
      const to = startOf(box, axis)
      gaps.push({ axis, from, to, at: middle(nearestBefore), distance: to - from })
    }
    if (nearestAfter) {
      const from = endOf(box, axis)
      const to = startOf(nearestAfter, axis)
      gaps.push({ axis, from, to, at: middle(nearestAfter), distance: to - from })
    }
  }
  return gaps
}
