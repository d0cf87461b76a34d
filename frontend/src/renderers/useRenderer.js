// What renderers share: which document they belong to, its zoom, queries of
// bound data, and event subscriptions that end with the renderer.
import { computed, onBeforeUnmount } from 'vue'
import { useStore } from 'vuex'
import { callApp, emitEvent, onEvent } from '../bridge/backend.js'
import { readPayload } from '../components/designer/palette/dragPayload.js'

export function useRenderer(props) {
  const store = useStore()
  const display = computed(() => props.outerStyle.displayMode === true)
  const id = computed(() => props.elementId.slice(3))
  const zoom = computed(() => (display.value ? store.state.display.canvas.scale : store.state.canvas.scale))
  const page = computed(() =>
    display.value ? store.state.display.views[store.state.display.index] : store.getters.page,
  )
  const baiduKey = computed(() => (display.value ? store.state.display.baidukey : store.state.kaBaiduMapKey))

  const subscriptions = []
  let alive = true
  onBeforeUnmount(() => {
    alive = false
    for (const off of subscriptions) off()
  })

  function subscribe(name, cb) {
    subscriptions.push(onEvent(name, cb))
  }

  // Rows of the bound fields, or null when the query failed (logged). Answers
  // arriving after the renderer went are dropped.
  async function query(sheetkey, fieldkeys) {
    try {
      const answer = await callApp('QueryBySheetAndField', sheetkey, fieldkeys, display.value)
      if (!alive) return null
      if (answer?.error) {
        console.warn('query', sheetkey, answer.error)
        return null
      }
      return answer?.data ?? []
    } catch (e) {
      console.warn('query', sheetkey, e)
      return null
    }
  }

  function setInner(innerStyle) {
    store.commit('setComponentMember', { id: id.value, key: 'innerStyle', value: innerStyle, display: display.value })
  }

  return { store, display, id, zoom, page, baiduKey, subscribe, query, setInner, emit: emitEvent, alive: () => alive }
}

// A field dragged from the data panel onto a label, icon or table; other
// payloads fall through to the canvas.
export function fieldDropHandlers(elementId) {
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
      emitEvent(`updatecompfromdropfield${elementId}`, payload)
    },
  }
}

// Whether a refresh payload names one of the sheets.
export function namesSheet(payload, sheetkey) {
  return !!payload && typeof payload === 'object' && Object.hasOwn(payload, sheetkey)
}
