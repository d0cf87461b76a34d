// How many entries the next animation frame takes on, for work spread over
// frames: fewer after a long frame, more while frames stay short, so a slow
// machine takes more frames rather than longer ones.
const FRAME_MS = 16

export function createPace({ first, min, max }) {
  let count = first
  return {
    // The count for a frame that came `spent` ms after the one before.
    next(spent) {
      if (spent > 2 * FRAME_MS) count = Math.max(min, Math.floor(count / 2))
      else if (spent < 1.25 * FRAME_MS) count = Math.min(max, Math.ceil(count * 1.5))
      return count
    },
    current: () => count,
  }
}
