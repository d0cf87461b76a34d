// Knows whether the renderers of a page have drawn: each one that starts
// drawing holds a token until its content is on screen (a chart's render
// finished, media loaded or failed). Pictures of the page wait for it.
import { nextTick } from 'vue'

export function createDrawTracker() {
  let pending = 0
  const waiters = new Set()

  // A token; calling it again does nothing.
  function drawing() {
    pending += 1
    let open = true
    return () => {
      if (!open) return
      open = false
      pending -= 1
      if (pending === 0) for (const wake of [...waiters]) wake()
    }
  }

  // Resolves true once nothing is drawing, false after limitMs.
  async function whenDrawn(limitMs) {
    await nextTick()
    if (pending === 0) return true
    return new Promise((resolve) => {
      const wake = () => {
        clearTimeout(timer)
        waiters.delete(wake)
        resolve(true)
      }
      const timer = setTimeout(() => {
        waiters.delete(wake)
        resolve(false)
      }, limitMs)
      waiters.add(wake)
    })
  }

  return { drawing, whenDrawn, pending: () => pending }
}
