// The six alignments of the layout commands. The line is the `left` (or
// `top`) of the first selected component; what meets it is each
// component's drawn box, so turned components line up by what is seen.
import { boundingBox } from './boxes.js'

export const ALIGNMENTS = {
  left: { edge: 'left', size: 'width', share: 0 },
  centre: { edge: 'left', size: 'width', share: 0.5 },
  right: { edge: 'left', size: 'width', share: 1 },
  top: { edge: 'top', size: 'height', share: 0 },
  middle: { edge: 'top', size: 'height', share: 0.5 },
  bottom: { edge: 'top', size: 'height', share: 1 },
}

// New outer styles by id for the components of `ids` (selection order).
export function aligned(components, ids, how) {
  const { edge, size, share } = ALIGNMENTS[how]
  const chosen = ids.map((id) => components.find((c) => c.id === id)).filter(Boolean)
  if (chosen.length === 0) return {}
  const line = chosen[0].style[edge]
  const styles = {}
  for (const c of chosen) {
    const drawn = boundingBox(c.style)
    // The signed gap between frame and drawn box: a turned frame can be
    // wider or narrower than what it draws.
    const gap = c.style[edge] - drawn[edge]
    styles[c.id] = { ...c.style, [edge]: line - drawn[size] * share + gap }
  }
  return styles
}
