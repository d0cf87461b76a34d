// Mutations of display mode's state (state.display). Only the display and
// remote actions commit them.
export default {
  // Members of the display state replaced at once ({ index }, { fullscreen }, …).
  setDisplay(state, patch) {
    Object.assign(state.display, patch)
  },
  // A newly opened view code file replaces the whole document; the play
  // settings, the area and the remote credentials stay.
  loadDisplayDocument(state, { views, baidukey, canvas, index, path }) {
    Object.assign(state.display, { views, baidukey, canvas, index, path })
  },
  setDisplayCanvasField(state, { key, value }) {
    state.display.canvas[key] = value
  },
  // Pushed content for one top-level component of any page.
  setPushedContent(state, { pageIndex, id, key, value }) {
    const c = state.display.views[pageIndex]?.components.find((x) => x.id === id)
    if (c) c.innerStyle[key] = value
  },
  setDisplaySelection(state, id) {
    const page = state.display.views[state.display.index]
    if (page) page.componet_ids = [id]
  },
  countSnapshot(state) {
    state.display.snapshots += 1
  },
}
