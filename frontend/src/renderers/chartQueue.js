// Chart work (making an instance, applying an option, following a new size)
// is costly; done for many charts at once it blocks the page. Jobs wait
// until nothing new has come in for a moment (a drag or a zoom is over) and
// then run one per task, so the page stays responsive between them.
const QUIET_MS = 150

const pending = new Map()
let timer = 0
let running = false

function runNext() {
  const next = pending.entries().next()
  if (next.done) {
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
  if (running) return
  clearTimeout(timer)
  timer = setTimeout(() => {
    running = true
    runNext()
  }, QUIET_MS)
}

export function dropChartJobs(key) {
  pending.delete(key)
}
