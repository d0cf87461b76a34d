// The renderers' host on the designer canvas: the designer document, the
// editor store, and changes made through the designer's actions.
import { askApp } from '../../bridge/answers.js'
import { onEvent } from '../../bridge/backend.js'
import { ensureBaiduMap } from '../../charts/baiduMap.js'
import { createEventHub } from '../../renderers/eventHub.js'
import { fetchGeoJson } from '../../charts/geoJson.js'
import { createDrawTracker } from '../../renderers/drawTracker.js'

export function createDesignerHost(store) {
  const events = createEventHub(onEvent)
  const tracker = createDrawTracker()
  const reportError = (what, error) => console.warn(what, error)
  return {
    zoom: () => store.state.canvas.scale,
    page: () => store.getters.page,
    baiduKey: () => store.state.kaBaiduMapKey,
    async query(sheetkey, fieldkeys) {
      const r = await askApp('QueryBySheetAndField', sheetkey, fieldkeys, false)
      if (r.ok) return r.value.data ?? []
      reportError(`query ${sheetkey}`, r.error)
      return null
    },
    setInnerContent: (id, innerStyle) => store.dispatch('setInnerContent', { id, innerStyle }),
    setChartOption: (id, path, value) => store.dispatch('setChartData', { id, path, value }),
    async openFile(componentId) {
      const page = store.getters.page
      if (!page) return
      const r = await askApp('OpenFile', page.id, componentId)
      if (!r.ok) store.dispatch('showMessage', r.error)
    },
    loadMapScript: ensureBaiduMap,
    fetchGeoJson: (path) => fetchGeoJson(path, reportError),
    reportError,
    on: events.on,
    emit: events.emit,
    drawing: tracker.drawing,
    // For the page's pictures, not for renderers.
    whenDrawn: tracker.whenDrawn,
  }
}
