// A long list mounted a chunk per animation frame: when many entries appear
// at once (a group of a hundred made or undone, a page opened) no single
// task has to mount them all.
import { computed, onBeforeUnmount, ref, watch } from 'vue'

export const CHUNK = 25

export function useProgressive(list, chunk = CHUNK) {
  const limit = ref(chunk)
  let frame = 0
  const grow = () => {
    frame = 0
    limit.value += chunk
    if (limit.value < list.value.length) frame = requestAnimationFrame(grow)
  }
  watch(
    () => list.value.length,
    (length, before = 0) => {
      // Removals and small additions show at once.
      if (length - before <= chunk) limit.value = Math.max(limit.value, length)
      else if (!frame) {
        limit.value = before + chunk
        frame = requestAnimationFrame(grow)
      }
    },
    { immediate: true },
  )
  onBeforeUnmount(() => cancelAnimationFrame(frame))
  return computed(() => (limit.value >= list.value.length ? list.value : list.value.slice(0, limit.value)))
}
