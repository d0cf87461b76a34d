// Chart work (making an instance, applying an option, following a new size)
// is costly; done for many charts at once it blocks the page. Jobs wait
// until nothing new has come in for a moment (a drag or a zoom is over) and
// then run one per task, so the page stays responsive between them.
const QUIET_MS = 150

const pending = new Map()
let timer = 0
let running = false
let holds = 0

function runNext() {
  const next = pending.entries().next()
  if (next.done || holds > 0) {
    running = false
    return
  }
  const [key, job] = next.value
  pending.delete(key)
  try {
    job()
  } finally {
    setTimeout(runNext, 0)
  }
}

// Queues job under key; a newer job of the same key replaces an older one.
export function queueChartJob(key, job) {
  pending.delete(key)
  pending.set(key, job)
  if (!running) schedule()
}

function schedule() {
  clearTimeout(timer)
  timer = setTimeout(() => {
    if (holds > 0) return
    running = true
    runNext()
  }, QUIET_MS)
}

// While held (frames are still being redrawn after a zoom) jobs wait; the
// last release lets them run after the quiet time. Returns the release.
export function holdChartJobs() {
  holds += 1
  let released = false
  return () => {
    if (released) return
    released = true
    holds -= 1
    if (holds === 0 && !running && pending.size) schedule()
  }
}

export function dropChartJobs(key) {
  pending.delete(key)
}
