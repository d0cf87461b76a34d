// The only code that changes the document. Mutations address the designer
// document unless a `display` flag says the display document.
import set from 'lodash/set.js'
import { rescaleViews } from '../model/geometry.js'
import { deletePage, findComponent, insertPageAfter, movePage } from '../model/pages.js'
import { clearHistory, stepHistory, takeSnapshot } from '../model/history.js'
import { newPage } from '../model/records.js'
import { resetFirstPage } from '../model/document.js'

export const currentPage = (state) => state.kaViews[state.kaCtrlIndex]

function docPage(state, display) {
  return display ? state.display.views[state.display.index] : currentPage(state)
}

export default {
  showMessage(state, text) {
    state.kaShowLoader = false
    state.kaMessage = String(text)
    state.kaShow = true
  },
  closeMessage(state) {
    state.kaShow = false
  },
  setLoader(state, on) {
    state.kaShowLoader = on
  },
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

  cutBreadcrumb(state, index) {
    state.kaBreaditems = state.kaBreaditems.slice(0, index + 1)
    state.kaBreadindex = index
    if (index === 0) state.KaChartRefIndex = { type: 'Undefined', index: -1 }
  },
  showChartHelp(state, text) {
    state.chartHelpText = text
    state.kaShowChartHelp = true
  },

  setCanvasField(state, { key, value }) {
    state.canvas[key] = value
  },
  setScale(state, scale) {
    const from = state.canvas.scale
    if (from === scale) return
    state.kaViews = rescaleViews(state.kaViews, from, scale)
    state.canvas.scale_backup = from
    state.canvas.scale = scale
  },
  setBaiduKey(state, { key, display }) {
    if (display) state.display.baidukey = key
    else state.kaBaiduMapKey = key
  },

  ensurePage(state) {
    if (state.kaViews.length === 0) state.kaViews.push(newPage())
  },
  selectPage(state, index) {
    state.kaCtrlIndex = index
  },
  insertPageAfter(state, index) {
    const r = insertPageAfter(state.kaViews, index)
    state.kaViews = r.views
    state.kaCtrlIndex = r.current
  },
  deletePage(state, index) {
    const r = deletePage(state.kaViews, index, state.kaCtrlIndex)
    state.kaViews = r.views
    state.kaCtrlIndex = r.current
  },
  movePage(state, { from, to }) {
    state.kaViews = movePage(state.kaViews, from, to)
  },
  setPageField(state, { key, value, index = state.kaCtrlIndex }) {
    state.kaViews[index][key] = value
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
  // Bound chart data lands in the top-level charts of the current page.
  setChartOption(state, { id, path, value, display = false }) {
    const page = docPage(state, display)
    const c = page && page.components.find((x) => x.id === id)
    if (c && c.chartStyle) set(c.chartStyle.style, path, value)
  },

  snapshot(state) {
    const page = currentPage(state)
    if (page) takeSnapshot(state.kaSnapshot, page)
  },
  stepHistory(state, delta) {
    const page = currentPage(state)
    const restored = page && stepHistory(state.kaSnapshot, page, delta)
    if (restored) state.kaViews[state.kaCtrlIndex] = restored
  },
  clearHistory(state) {
    state.kaSnapshot = clearHistory(state.kaViews)
  },

  loadProject(state, { canvas, kaViews, kaBaiduMapKey, path }) {
    state.kaCtrlIndex = 0
    state.canvas = canvas
    state.kaViews = kaViews.length ? kaViews : [newPage()]
    state.kaBaiduMapKey = kaBaiduMapKey
    state.kaCopy = []
    state.kaSnapshot = clearHistory(state.kaViews)
    state.kaFilePath = path
  },
  newProject(state) {
    state.kaViews = resetFirstPage(state.kaViews.length ? state.kaViews : [newPage()])
    state.kaCtrlIndex = 0
    state.kaCopy = []
    state.kaSnapshot = {}
  },
  setFilePath(state, path) {
    state.kaFilePath = path
  },
}
