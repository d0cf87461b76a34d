// A long list mounted a part per animation frame: when many entries appear
// at once (a group of a hundred made or undone, a page opened) no single
// task has to mount them all. The part grows while frames stay short and
// shrinks after a long one, so a slow machine takes more frames, not longer
// ones.
import { computed, onBeforeUnmount, ref, watch } from 'vue'

// Additions up to this many show at once (a paste, a drop); larger ones
// start with a few per frame.
const CHUNK = 10
const FIRST_CHUNK = 4
const MIN_CHUNK = 1
const MAX_CHUNK = 40
const FRAME_MS = 16

// drawing: optional, the renderer host's drawing(); while entries are still
// to come the page counts as not drawn, so its picture waits for them.
export function useProgressive(list, drawing) {
  const limit = ref(CHUNK)
  let chunk = FIRST_CHUNK
  let frame = 0
  let lastFrame = 0
  let growing = null
  const stop = () => {
    cancelAnimationFrame(frame)
    frame = 0
    growing?.()
    growing = null
  }
  const grow = (now) => {
    const spent = now - lastFrame
    lastFrame = now
    if (spent > 2 * FRAME_MS) chunk = Math.max(MIN_CHUNK, Math.floor(chunk / 2))
    else if (spent < 1.25 * FRAME_MS) chunk = Math.min(MAX_CHUNK, Math.ceil(chunk * 1.5))
    limit.value += chunk
    if (limit.value < list.value.length) frame = requestAnimationFrame(grow)
    else stop()
  }
  const start = () => {
    growing = drawing?.() ?? null
    lastFrame = performance.now()
    frame = requestAnimationFrame(grow)
  }
  watch(
    () => list.value.length,
    (length, before = 0) => {
      // Removals and small additions show at once.
      if (length - before <= CHUNK) limit.value = Math.max(limit.value, length)
      else if (!frame) {
        limit.value = before + chunk
        start()
      }
    },
    { immediate: true },
  )
  onBeforeUnmount(stop)
  return computed(() => (limit.value >= list.value.length ? list.value : list.value.slice(0, limit.value)))
}
