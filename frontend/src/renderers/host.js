// Renderers draw a component of some document and may do only what their
// host allows. The page that shows them provides the host (the designer one,
// display mode its own, a test a fake):
//
//   zoom()                          zoom percentage the document is drawn at
//   page()                          the shown page of the host's document
//   baiduKey()                      the document's map key
//   query(sheetkey, fieldkeys)      rows of the bound fields, or null when the
//                                   query failed (the host has reported it)
//   setInnerContent(id, innerStyle) a component's new inner style
//   setChartOption(id, path, value) data written into a chart's option
//   openFile(componentId)           open the component's stored file
//   loadMapScript(key)              resolves true when a map script was loaded
//   fetchGeoJson(path)              a GeoJSON map served at path, or null
//   reportError(what, error)        a failure that shows no message
//   on(name, callback)              events from the back end and the page;
//                                   returns the function that unsubscribes
//   emit(name, payload)             an event for this page only
//   drawing()                       optional: a renderer starts drawing; the
//                                   token it returns is called once drawn
//
// Renderers reach the host through useRenderer, which also ends their
// subscriptions when they go.
import { inject, provide } from 'vue'

const HOST = Symbol('renderer host')

export function provideRendererHost(host) {
  provide(HOST, host)
}

export function injectRendererHost() {
  const host = inject(HOST, null)
  if (!host) throw new Error('a renderer was mounted without a renderer host')
  return host
}
