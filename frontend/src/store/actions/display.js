// Display mode: opening, fitting, paging, playing, saving a view code file
// and the content pushed into it. None of these is an undo step.
import { askApp } from '../../bridge/answers.js'
import { emitEvent, shell } from '../../bridge/backend.js'
import { componentsSnapshot, displayDocument, ownerInfo, readDisplayDocument } from '../../model/display.js'
import { writeDocument } from '../../model/textform/write.js'
import {
  PLAY_MODES,
  fitPage,
  passwordChangeProblem,
  playDelaySeconds,
  playedPage,
  pushedChange,
  steppedPage,
  visibleIndexes,
} from '../../model/displayRules.js'

const action = (name, perform) => ({ name, undo: 'none', perform })

// The one play timer of the page.
let playTimer = null

function sendSnapshot({ state, commit }) {
  emitEvent('UIEmitComponentsData', componentsSnapshot(state.display.views))
  commit('countSnapshot')
}

function fit({ state, commit }, area = state.display.area) {
  const { canvas } = state.display
  const shown = fitPage(area.width, area.height, canvas.width, canvas.height)
  commit('setDisplay', { area, shown: { width: shown.width, height: shown.height } })
  commit('setDisplayCanvasField', { key: 'scale', value: shown.scale })
}

// Play runs while full screen, and in an unattended view whenever a play
// mode is set. Each page stays for its own time when it has one.
export function arm(context) {
  clearTimeout(playTimer)
  playTimer = null
  const { fullscreen, unattended, playMode, views, index, interval } = context.state.display
  if (!fullscreen && !(unattended && playMode !== 'manual')) return
  playTimer = setTimeout(() => context.dispatch('playDisplay'), playDelaySeconds(views, index, interval) * 1000)
}

// The owner information of the file at path, before its password is asked;
// true when it could be read.
export async function readViewCodeInfo({ commit }, path) {
  const info = await askApp('RequestViewCodeInfo', path)
  let parsed
  try {
    if (!info.ok) throw new Error(info.error)
    parsed = JSON.parse(info.value)
  } catch (e) {
    commit('setMessage', info.ok ? `Error:${e.message}` : info.error)
    return false
  }
  const storedZoom = Number(parsed?.scale) > 0 ? Number(parsed.scale) : 100
  commit('setDisplay', { owner: ownerInfo(parsed, path), storedZoom })
  return true
}

// A path given by the caller (a file the program was launched with) skips the dialog.
async function openViewCode(context, givenPath) {
  const { commit } = context
  commit('setDisplay', { owner: ownerInfo({}, '') })
  const path = givenPath ? { ok: true, value: givenPath } : await askApp('SelectFileDialog', '*.QOVC')
  if (!path.ok) return commit('setMessage', path.error)
  if (!path.value) return
  if (await readViewCodeInfo(context, path.value)) commit('setDisplay', { askPassword: true })
}

// Opens the file whose owner information is shown; true when it is shown.
export async function loadViewCode(context, password) {
  const { state, commit } = context
  const path = state.display.owner.path
  commit('setDisplay', { askPassword: false })
  commit('setLoader', true)
  const fail = (text) => {
    commit('setMessage', text)
    return false
  }
  const r = await askApp('ReqestImportViewCode', path, password)
  if (!r.ok) return fail(r.rejected ? r.error : `解密失败(${r.error})`)
  const session = await askApp('ReqestResetRemoteSession')
  if (!session.ok) return fail(`111${session.error}`)
  let canvas
  let doc
  try {
    canvas = { ...state.display.canvas, ...JSON.parse(r.value.DocInfo), passwd: password }
    doc = readDisplayDocument(r.value.ObjData)
  } catch (e) {
    return fail(`Error:${e.message}`)
  }
  const index = visibleIndexes(doc.views)[0] ?? -1
  commit('loadDisplayDocument', { views: doc.views, baidukey: doc.baidukey, canvas, index, path })
  fit(context)
  commit('setDisplay', { remotePasswd: session.value?.Passwd ?? '', remoteToken: session.value?.Token ?? '' })
  commit('setLoader', false)
  sendSnapshot(context)
  // The file brings its own remote settings, already in force.
  await context.dispatch('loadRemoteSettings')
  return true
}

// The path of the save, asked for when there is none or for "save as".
async function saveViewCode({ state, commit }, { saveAs = false } = {}) {
  let path = state.display.path
  if (!path || saveAs) {
    const r = await askApp('RequestSavePath', '', '*.QOVC')
    if (!r.ok) return commit('setMessage', r.error)
    if (!r.value) return
    path = r.value
  }
  commit('setLoader', true)
  const text = writeDocument(displayDocument(state.display.views, state.display.baidukey))
  const r = await askApp('ReqestSaveViewCode', path, text, state.display.canvas.passwd)
  if (r.ok && saveAs) commit('setDisplay', { path })
  commit('setMessage', r.ok ? r.value : r.error)
}

export default [
  action('openViewCode', openViewCode),
  // An unattended view whose password was typed goes on as it was asked to.
  action('loadViewCode', async (context, password) => {
    const shown = await loadViewCode(context, password)
    const pending = context.state.display.pendingKiosk
    if (shown && pending) await context.dispatch('showUnattended', pending)
    return shown
  }),
  action('cancelViewCode', ({ commit }) => commit('setDisplay', { askPassword: false })),
  action('saveViewCode', saveViewCode),
  // Returns the first failing check, or null once the password changed.
  action('changeViewCodePassword', ({ state, commit }, form) => {
    const problem = passwordChangeProblem(form, state.display.canvas.passwd)
    if (!problem) commit('setDisplayCanvasField', { key: 'passwd', value: form.next })
    return problem
  }),
  action('fitDisplay', fit),
  action('showDisplayPage', ({ state, commit }, index) => {
    if (visibleIndexes(state.display.views).includes(index)) commit('setDisplay', { index })
  }),
  action('stepDisplayPage', ({ state, commit }, delta) => {
    const index = steppedPage(state.display.views, state.display.index, delta)
    if (index >= 0) commit('setDisplay', { index })
  }),
  action('selectDisplayComponent', ({ commit }, id) => commit('setDisplaySelection', id)),
  action('setDisplayFullscreen', async (context, on) => {
    if (context.state.display.fullscreen === on) return
    context.commit('setDisplay', { fullscreen: on })
    arm(context)
    try {
      await shell(on ? 'WindowFullscreen' : 'WindowUnfullscreen')
    } catch (e) {
      console.warn('window full screen', e)
    }
  }),
  action('playDisplay', (context) => {
    const { state, commit } = context
    const next = playedPage(state.display.views, state.display.index, state.display.playMode)
    if (next === null) return
    commit('setDisplay', { index: next })
    arm(context)
  }),
  action('cyclePlayMode', (context) => {
    const { state, commit } = context
    const at = PLAY_MODES.indexOf(state.display.playMode)
    commit('setDisplay', { playMode: PLAY_MODES[(at + 1) % PLAY_MODES.length] })
    // An unattended view plays outside full screen as soon as a mode is set.
    if (state.display.unattended && !state.display.fullscreen) arm(context)
  }),
  action('setPlayInterval', ({ commit }, seconds) => {
    commit('setDisplay', { interval: Math.min(99, Math.max(1, Math.round(Number(seconds) || 1))) })
  }),
  // A pushed component update; what is wrong with it goes to the log only.
  action('receivePush', (context, payload) => {
    const change = pushedChange(context.state.display.views, payload)
    if (change.error) console.warn('pushed content', change.error)
    if (change.ignored || change.error) return false
    context.commit('setPushedContent', change)
    sendSnapshot(context)
  }),
]
