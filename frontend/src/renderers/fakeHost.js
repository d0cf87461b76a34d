// A renderer host for tests: a given document and canned query answers, no
// store and no bridge. It records what renderers ask of it.
import { reactive } from 'vue'
import { createEventHub } from './eventHub.js'

// doc: { views, canvas, baiduKey }; rows: { [sheetkey]: rows for any fields }.
export function createFakeHost({ doc, rows = {} }) {
  const events = createEventHub()
  const state = reactive({ doc, index: 0 })
  // drawing: tokens not yet returned
  const calls = { queries: [], inner: [], chart: [], errors: [], files: [], maps: [], drawing: 0 }
  let subscribed = 0
  const findComponent = (id) => state.doc.views[state.index].components.find((c) => c.id === id)
  return {
    calls,
    subscriptions: () => subscribed,
    zoom: () => state.doc.canvas.scale,
    page: () => state.doc.views[state.index],
    baiduKey: () => state.doc.baiduKey ?? '',
    async query(sheetkey, fieldkeys) {
      calls.queries.push([sheetkey, fieldkeys])
      return rows[sheetkey] ?? null
    },
    setInnerContent(id, innerStyle) {
      calls.inner.push([id, innerStyle])
      findComponent(id).innerStyle = innerStyle
    },
    setChartOption(id, path, value) {
      calls.chart.push([id, path, value])
    },
    async openFile(componentId) {
      calls.files.push(componentId)
    },
    loadMapScript: async () => false,
    async fetchGeoJson(path) {
      calls.maps.push(path)
      return null
    },
    reportError: (what, error) => calls.errors.push([what, error]),
    on(name, callback) {
      subscribed += 1
      const off = events.on(name, callback)
      return () => {
        subscribed -= 1
        off()
      }
    },
    emit: events.emit,
    drawing() {
      calls.drawing += 1
      let open = true
      return () => {
        if (open) calls.drawing -= 1
        open = false
      }
    },
  }
}
