// The only code that changes the state; only registered actions commit
// these (see registry.js). Mutations address the designer document unless a
// `display` flag says the display document. No mutation shares its name with
// an action.
import set from 'lodash/set.js'
import { markRaw, toRaw } from 'vue'
import { rescaleViews } from '../model/geometry.js'
import { findComponent } from '../model/pages.js'
import { createHistory, keepUnchanged, record, step } from '../model/history.js'
import { newPage } from '../model/records.js'
import { resetFirstPage } from '../model/document.js'

export const currentPage = (state) => state.kaViews[state.kaCtrlIndex]

function docPage(state, display) {
  return display ? state.display.views[state.display.index] : currentPage(state)
}

// The undo position as the getters see it; the steps themselves are not
// reactive (they are large and never drawn).
function mirrorHistory(state) {
  state.undoPosition = { index: state.history.index, size: state.history.steps.length }
}

export default {
  setMessage(state, text) {
    state.kaShowLoader = false
    state.kaMessage = String(text)
    state.kaShow = true
  },
  setMessageShown(state, shown) {
    state.kaShow = shown
  },
  setLoader(state, on) {
    state.kaShowLoader = on
  },
  // One of the dialog flags of the designer record (kaShowHelp, …).
  setFlag(state, { name, value }) {
    state[name] = value
  },
  setAsk(state, ask) {
    state.ask = ask
  },
  setKeys(state, { control, shift }) {
    if (control !== undefined) state.control_pressed = control
    if (shift !== undefined) state.shift_pressed = shift
  },
  setBoarding(state, n) {
    state.kaBoarding = n
  },
  resetChartPath(state) {
    state.kaBreaditems = ['QOV']
    state.kaBreadindex = 0
    state.KaChartRefIndex = { type: 'Undefined', index: -1 }
  },
  setBreadcrumbEnd(state, index) {
    state.kaBreaditems = state.kaBreaditems.slice(0, index + 1)
    state.kaBreadindex = index
    if (index === 0) state.KaChartRefIndex = { type: 'Undefined', index: -1 }
  },
  // The top level of a chart entry's properties and its reference document.
  openChartPath(state, { items, ref, reference }) {
    state.kaBreaditems = items
    state.kaBreadindex = items.length - 1
    state.KaChartRefIndex = ref
    state.chartReference = reference
  },
  pushBreadcrumb(state, name) {
    state.kaBreaditems = [...state.kaBreaditems, name]
    state.kaBreadindex = state.kaBreaditems.length - 1
  },
  setMapKey(state, key) {
    state.kaBaiduMapKey = key
  },
  setChartHelp(state, text) {
    state.chartHelpText = text
    state.kaShowChartHelp = true
  },

  setCanvasField(state, { key, value }) {
    state.canvas[key] = value
  },
  // The records take the new geometry at once, but quietly: redrawing two
  // hundred frames in one go stalls the page, so the canvas shows the zoom
  // as a transform and redraws its frames a few at a time (renewStyles).
  setScale(state, scale) {
    const from = state.canvas.scale
    if (from === scale) return
    rescaleViews(toRaw(state.kaViews), from, scale)
    state.canvas.scale_backup = from
    state.canvas.scale = scale
  },

  ensurePage(state) {
    if (state.kaViews.length === 0) state.kaViews.push(newPage())
  },
  setCurrentPage(state, index) {
    state.kaCtrlIndex = index
  },
  // The whole page list, and the index of the current page in it.
  setViews(state, { views, current = state.kaCtrlIndex }) {
    state.kaViews = views
    state.kaCtrlIndex = current
  },
  setPageField(state, { key, value, index = state.kaCtrlIndex }) {
    state.kaViews[index][key] = value
  },
  // The page's own display time; null removes it (the play interval applies).
  putPageDwell(state, { index, seconds }) {
    if (seconds == null) delete state.kaViews[index].dwell
    else state.kaViews[index].dwell = seconds
  },
  // A thumbnail arrives after drawing: the page is found by id, it may
  // have moved or gone meanwhile.
  setPageShot(state, { id, shot }) {
    const page = state.kaViews.find((p) => p.id === id)
    if (page) page.shot = shot
  },

  addComponent(state, component) {
    const page = currentPage(state)
    page.components.push(component)
    page.componet_ids = [component.id]
  },
  setSelection(state, ids) {
    currentPage(state).componet_ids = ids
  },
  // The current page's whole component list and selection at once.
  setComponents(state, { components, selection }) {
    const page = currentPage(state)
    page.components = components
    page.componet_ids = selection
  },
  setClipboard(state, components) {
    state.kaCopy = components
  },
  setGesture(state, gesture) {
    state.gesture = gesture
  },
  bumpCounter(state) {
    state.kaCounter += 1
  },
  // One member of a component record (style, innerStyle, customName, …),
  // top-level or group member, on the current page of either document.
  setComponentMember(state, { id, key, value, display = false }) {
    const page = docPage(state, display)
    const c = page && findComponent(page.components, id)
    if (c) c[key] = value
  },
  // New outer styles of several top-level components of the current page
  // at once, by id: a drag of a hundred is one commit per pointer move.
  setComponentStyles(state, styles) {
    const page = currentPage(state)
    for (const c of page.components) {
      if (Object.hasOwn(styles, c.id)) c.style = styles[c.id]
    }
  },
  // The named top-level components of the current page are drawn again from
  // their records: each gets a copy of its outer style.
  renewStyles(state, ids) {
    const wanted = new Set(ids)
    for (const c of currentPage(state)?.components ?? []) {
      if (wanted.has(c.id)) c.style = { ...c.style }
    }
  },
  // Bound chart data lands in the top-level charts of the current page.
  setChartOption(state, { id, path, value, display = false }) {
    const page = docPage(state, display)
    const c = page && page.components.find((x) => x.id === id)
    if (c && c.chartStyle) set(c.chartStyle.style, path, value)
  },

  countEdit(state) {
    state.editCount += 1
  },
  markSaved(state) {
    state.savedEditCount = state.editCount
  },
  recordHistory(state, key) {
    const doc = {
      views: toRaw(state.kaViews),
      canvas: toRaw(state.canvas),
      baiduKey: state.kaBaiduMapKey,
      current: currentPage(state)?.id,
    }
    if (record(state.history, doc, key)) mirrorHistory(state)
  },
  stepHistory(state, delta) {
    const doc = step(state.history, delta, state.canvas.scale)
    if (!doc) return
    state.kaViews = keepUnchanged(toRaw(state.kaViews), doc.views)
    state.canvas = { ...doc.canvas, scale: state.canvas.scale, scale_backup: state.canvas.scale_backup }
    state.kaBaiduMapKey = doc.baiduKey
    state.kaCtrlIndex = doc.current
    mirrorHistory(state)
  },
  clearHistory(state) {
    state.history = markRaw(createHistory())
    mirrorHistory(state)
  },

  loadProject(state, { canvas, kaViews, kaBaiduMapKey, path }) {
    state.kaCtrlIndex = 0
    state.canvas = canvas
    state.kaViews = kaViews.length ? kaViews : [newPage()]
    state.kaBaiduMapKey = kaBaiduMapKey
    state.kaCopy = []
    state.kaFilePath = path
  },
  resetProject(state) {
    state.kaViews = resetFirstPage(state.kaViews.length ? state.kaViews : [newPage()])
    state.kaCtrlIndex = 0
    state.kaCopy = []
    // A new project is saved where the user says, never over the old file.
    state.kaFilePath = ''
  },
  setFilePath(state, path) {
    state.kaFilePath = path
  },
}
