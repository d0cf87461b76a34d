// Which components a press or a rubber band selects.
import { boundingBox, contains, rectBetween } from './boxes.js'

// A press on component id: with several selected and no Ctrl the selection
// stays (and gains it) so the whole set moves; Ctrl toggles; otherwise it
// becomes the only one.
export function pressedSelection(ids, id, ctrl) {
  if (ctrl) return ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]
  if (ids.length > 1) return ids.includes(id) ? ids : [...ids, id]
  return [id]
}

// The components whose drawn box lies wholly inside the band from a to b.
export function bandSelection(components, a, b) {
  const band = rectBetween(a, b)
  return components.filter((c) => contains(band, boundingBox(c.style))).map((c) => c.id)
}
