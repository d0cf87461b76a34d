// Equal gaps between three or more components along one axis, by their
// drawn boxes: the outermost two stay, the others move between them in the
// order they stand.
import { boundingBox } from './boxes.js'

const AXES = {
  horizontal: { edge: 'left', size: 'width' },
  vertical: { edge: 'top', size: 'height' },
}

// New outer styles by id, or {} when fewer than three are chosen.
export function distributed(components, ids, axis) {
  const { edge, size } = AXES[axis]
  const chosen = ids
    .map((id) => components.find((c) => c.id === id))
    .filter(Boolean)
    .map((c) => ({ c, box: boundingBox(c.style) }))
  if (chosen.length < 3) return {}
  chosen.sort((a, b) => a.box[edge] - b.box[edge] || a.box[size] - b.box[size])
  const first = chosen[0].box
  const last = chosen.at(-1).box
  const span = last[edge] + last[size] - first[edge]
  const filled = chosen.reduce((sum, { box }) => sum + box[size], 0)
  const gap = (span - filled) / (chosen.length - 1)
  const styles = {}
  let at = first[edge]
  for (const { c, box } of chosen) {
    styles[c.id] = { ...c.style, [edge]: c.style[edge] + (at - box[edge]) }
    at += box[size] + gap
  }
  return styles
}
