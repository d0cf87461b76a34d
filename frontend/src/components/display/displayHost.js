// The renderers' host in display mode: the display document, the display
// store, and content that only refreshes what is drawn.
import { askApp } from '../../bridge/answers.js'
import { onEvent } from '../../bridge/backend.js'
import { ensureBaiduMap } from '../../charts/baiduMap.js'
import { fetchGeoJson } from '../../charts/geoJson.js'
import { createEventHub } from '../../renderers/eventHub.js'

export function createDisplayHost(store) {
  const events = createEventHub(onEvent)
  // Nothing may put a dialog over a displayed view: failures go to the log.
  const reportError = (what, error) => console.warn(what, error)
  const page = () => store.state.display.views[store.state.display.index]
  return {
    zoom: () => store.state.display.canvas.scale,
    page,
    baiduKey: () => store.state.display.baidukey,
    async query(sheetkey, fieldkeys) {
      const r = await askApp('QueryBySheetAndField', sheetkey, fieldkeys, true)
      if (r.ok) return r.value.data ?? []
      reportError(`query ${sheetkey}`, r.error)
      return null
    },
    setInnerContent: (id, innerStyle) => store.dispatch('setInnerContent', { id, innerStyle, display: true }),
    setChartOption: (id, path, value) => store.dispatch('setChartData', { id, path, value, display: true }),
    async openFile(componentId) {
      if (!page()) return
      const r = await askApp('OpenFile', page().id, componentId)
      if (!r.ok) reportError(`open ${componentId}`, r.error)
    },
    loadMapScript: ensureBaiduMap,
    fetchGeoJson: (path) => fetchGeoJson(path, reportError),
    reportError,
    on: events.on,
    emit: events.emit,
  }
}
