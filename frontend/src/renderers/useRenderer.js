// What renderers share: their host, the zoom and page of its document,
// queries whose answers are dropped once the renderer is gone or once a
// newer answer came, and
// subscriptions that end with the renderer.
import { computed, onBeforeUnmount } from 'vue'
import { injectRendererHost } from './host.js'
import { readPayload } from '../palette/dragPayload.js'

export function useRenderer(props) {
  const host = injectRendererHost()
  const display = computed(() => props.outerStyle.displayMode === true)
  const id = computed(() => props.elementId.slice(3))
  const zoom = computed(() => host.zoom())
  const page = computed(() => host.page())
  const baiduKey = computed(() => host.baiduKey())

  const subscriptions = []
  let alive = true
  onBeforeUnmount(() => {
    alive = false
    for (const off of subscriptions) off()
  })

  function on(name, callback) {
    subscriptions.push(host.on(name, callback))
  }

  // Answers may overtake one another when pushes come fast: one older than
  // an answer already given for the same fields is dropped, so a screen
  // never steps back to rows it has left behind.
  let asked = 0
  const newestAnswered = new Map()
  async function query(sheetkey, fieldkeys) {
    const mine = ++asked
    const rows = await host.query(sheetkey, fieldkeys)
    const key = JSON.stringify([sheetkey, fieldkeys])
    if (!alive || (newestAnswered.get(key) ?? 0) > mine) return null
    newestAnswered.set(key, mine)
    return rows
  }

  const setInner = (innerStyle) => host.setInnerContent(id.value, innerStyle)

  // While this renderer has not drawn its content, the host knows (hosts
  // without drawing() take no pictures).
  let release = null
  const drawing = {
    start() {
      release ??= host.drawing?.() ?? (() => {})
    },
    done() {
      release?.()
      release = null
    },
  }
  onBeforeUnmount(drawing.done)

  return { host, display, id, zoom, page, baiduKey, on, query, setInner, drawing, alive: () => alive }
}

// A field dragged from the data panel onto a label, icon or table changes
// its bindings (designer document only); other payloads fall through to the
// canvas. afterDrop(list, payload) gives the new list, or null for no change.
export function fieldDropHandlers(props, r, afterDrop) {
  return {
    onDragover(e) {
      e.preventDefault()
      e.dataTransfer.dropEffect = 'copy'
    },
    onDrop(e) {
      const payload = readPayload(e)
      if (payload?.type !== 'data') return
      e.preventDefault()
      e.stopPropagation()
      if (r.display.value) return
      const list = afterDrop(props.innerStyle.list || [], payload)
      if (list) r.setInner({ ...props.innerStyle, list })
    },
  }
}

// Whether a refresh payload names one of the sheets.
export function namesSheet(payload, sheetkey) {
  return !!payload && typeof payload === 'object' && Object.hasOwn(payload, sheetkey)
}
