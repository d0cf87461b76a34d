// A long list mounted a part per animation frame: when many entries appear
// at once (a group of a hundred made or undone, a page opened) no single
// task has to mount them all. The part grows while frames stay short and
// shrinks after a long one, so a slow machine takes more frames, not longer
// ones. Given a key, many entries leaving at once are likewise hidden at
// once and taken down a part per frame.
import { computed, onBeforeUnmount, ref, shallowRef, watch } from 'vue'
import { withLeaving } from './leavingEntries.js'
import { createPace } from './pace.js'

// Additions up to this many show at once (a paste, a drop); larger ones
// start with a few per frame. Removals up to this many go at once.
const CHUNK = 10

// drawing: optional, the renderer host's drawing(); while entries are still
// to come the page counts as not drawn, so its picture waits for them.
// key: optional, an entry's key; without it removals go at once.
// Returns { shown, isLeaving(key) }: the entries to mount, and whether one
// of them has left the list and is only waiting to be taken down.
export function useProgressive(list, drawing, key = null) {
  const limit = ref(CHUNK)
  const pace = createPace({ first: 4, min: 1, max: 40 })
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
    limit.value += pace.next(now - lastFrame)
    lastFrame = now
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
        limit.value = before + pace.current()
        start()
      }
    },
    { immediate: true },
  )
  const mounting = computed(() => (limit.value >= list.value.length ? list.value : list.value.slice(0, limit.value)))

  // Entries that left, by key, and the list they were shown in.
  const leaving = shallowRef(new Map())
  let shownBefore = []
  let takingDown = 0
  const takeDown = () => {
    const rest = [...leaving.value].slice(CHUNK)
    leaving.value = new Map(rest)
    takingDown = rest.length ? requestAnimationFrame(takeDown) : 0
  }
  if (key) {
    watch(list, (now, before = []) => {
      const present = new Set(now.map(key))
      const gone = before.filter((e) => !present.has(key(e)))
      const staying = [...leaving.value].filter(([k]) => !present.has(k))
      const all = gone.length > CHUNK ? [...staying, ...gone.map((e) => [key(e), e])] : staying
      if (all.length !== leaving.value.size) leaving.value = new Map(all)
      if (leaving.value.size && !takingDown) takingDown = requestAnimationFrame(takeDown)
    })
  }
  const isLeaving = (k) => leaving.value.has(k)
  // Remembers what it showed: leaving entries stay in their places there.
  const shown = computed(() => {
    const now = mounting.value
    shownBefore = leaving.value.size ? withLeaving(now, shownBefore, isLeaving, key) : now
    return shownBefore
  })
  onBeforeUnmount(() => {
    stop()
    cancelAnimationFrame(takingDown)
  })
  return { shown, isLeaving }
}
