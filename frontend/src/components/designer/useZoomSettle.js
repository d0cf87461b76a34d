// A zoom step redraws no frame at once. The records take the new geometry
// at once (setScale); the canvas first shows the frames it already laid out
// under a transform of the whole stage, and once the zoom has rested it
// redraws them from their records a few per animation frame. Until its
// turn each frame carries a transform of its own that shows it where the
// zoom puts it, so nothing is drawn in a wrong place meanwhile.
import { computed, nextTick, onBeforeUnmount, ref, shallowReactive, toRaw, watch } from 'vue'
import { zoomedPlacement } from '../../model/zoom.js'
import { holdChartJobs } from '../../renderers/chartQueue.js'
import { createPace } from '../../composables/pace.js'

// The zoom rests once no step came for this long.
const REST_MS = 200
// Frames redrawn per animation frame: from 10, fewer while frames run
// long, more while they are short.
const PACE = { first: 10, min: 4, max: 40 }

function place(el, placement) {
  el.style.scale = placement ? String(placement.scale) : ''
  el.style.translate = placement ? `${placement.dx}px ${placement.dy}px` : ''
}

// stage: ref of the element whose children are the frames (attribute qov:
// "qov" + id). drawing: optional, the renderer host's drawing(); the page
// counts as not drawn until every frame has caught up.
export function useZoomSettle(store, stage, drawing) {
  const modelZoom = () => store.state.canvas.scale
  // The zoom each frame is laid out at, by id (read per id, so a frame
  // follows only its own entry); frames without one are at `baseline`.
  const drawnAt = shallowReactive(new Map())
  let baseline = modelZoom()
  // The zoom the stage's frames are laid out at, but for their own
  // transforms; the stage is scaled from there to the zoom of the records.
  const stageZoom = ref(baseline)
  let waiting = []
  let restTimer = 0
  let frame = 0
  // The page counts as not drawn and charts wait until every frame has
  // caught up.
  let drawn = null
  let pace = null
  let lastFrame = 0
  let chartsHeld = null

  const zoomOf = (id) => drawnAt.get(id) ?? baseline

  const stageStyle = computed(() => {
    const k = modelZoom() / stageZoom.value
    return k === 1 ? {} : { transform: `scale(${k})`, transformOrigin: '0 0' }
  })

  function frameElements() {
    return [...(stage.value?.children ?? [])].filter((el) => el.hasAttribute('qov'))
  }

  // Every frame behind the records' zoom gets its own transform and joins
  // the queue; the stage drops its transform in the same task.
  function begin() {
    restTimer = 0
    const zoom = modelZoom()
    const records = new Map((store.getters.page?.components ?? []).map((c) => [`qov${c.id}`, c]))
    const kept = new Set()
    waiting = []
    for (const el of frameElements()) {
      const c = records.get(el.getAttribute('qov'))
      if (!c) continue
      const at = zoomOf(c.id)
      kept.add(c.id)
      if (!drawnAt.has(c.id)) drawnAt.set(c.id, at)
      if (at === zoom) {
        place(el, null)
        continue
      }
      place(el, zoomedPlacement(toRaw(c.style), at, zoom))
      waiting.push({ id: c.id, el })
    }
    for (const id of drawnAt.keys()) if (!kept.has(id)) drawnAt.delete(id)
    baseline = zoom
    stageZoom.value = zoom
    if (waiting.length) {
      pace = createPace(PACE)
      lastFrame = performance.now()
      drawn ??= drawing?.() ?? null
      chartsHeld ??= holdChartJobs()
      frame = requestAnimationFrame(redrawSome)
    } else done()
  }

  function redraw(part) {
    if (!part.length) return
    const zoom = modelZoom()
    for (const { id } of part) drawnAt.set(id, zoom)
    store.dispatch(
      'redrawFrames',
      part.map((w) => w.id),
    )
    // After Vue has drawn them at the new size, in the same task.
    nextTick(() => part.forEach(({ el }) => place(el, null)))
  }

  function redrawSome(now) {
    frame = 0
    redraw(waiting.splice(0, pace.next(now - lastFrame)))
    lastFrame = now
    if (waiting.length) frame = requestAnimationFrame(redrawSome)
    else done()
  }

  function done() {
    drawn?.()
    drawn = null
    chartsHeld?.()
    chartsHeld = null
  }

  // A new step while frames wait: they keep their transforms (the stage
  // scales from the zoom they show) and the queue starts again once the
  // zoom rests.
  function pause() {
    cancelAnimationFrame(frame)
    frame = 0
    clearTimeout(restTimer)
    restTimer = setTimeout(begin, REST_MS)
  }

  // Everything drawn from the records now: before a press uses them or the
  // list of frames changes.
  function finish() {
    if (!restTimer && !frame) return
    cancelAnimationFrame(frame)
    frame = 0
    if (restTimer) {
      clearTimeout(restTimer)
      begin()
      cancelAnimationFrame(frame)
      frame = 0
    }
    redraw(waiting.splice(0))
    done()
  }

  watch(modelZoom, pause)
  onBeforeUnmount(() => {
    clearTimeout(restTimer)
    cancelAnimationFrame(frame)
    done()
  })

  return { zoomOf, stageStyle, finish }
}
