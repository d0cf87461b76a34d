// The project commands of the top menu bar.
import { askApp } from '../../bridge/answers.js'
import { emitEvent } from '../../bridge/backend.js'
import { projectText, readProject } from '../../model/document.js'
import { displayDocument, displayViews, infoText } from '../../model/display.js'
import { writeDocument } from '../../model/textform/write.js'
import { mediaReference } from '../../model/media.js'

const OVERWRITE = '该操作会导致当前工程被覆盖，确定吗？'
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// A refusal is shown behind "1", a call that could not be made behind "2".
async function newProject({ commit, dispatch }) {
  if (!(await dispatch('confirm', { title: '新建工程', text: OVERWRITE }))) return false
  const r = await askApp('ReqestNewProject')
  if (!r.ok) {
    commit('setMessage', `${r.rejected ? 2 : 1}${r.error}`)
    return false
  }
  commit('resetProject')
  commit('clearHistory')
  commit('markSaved')
}

async function openProject({ commit }) {
  const path = await askApp('SelectFileDialog', '*.QOVE')
  if (!path.ok) return path.error
  commit('setLoader', true)
  const text = await askApp('ReqestOpenProjectData', path.value)
  if (!text.ok) return text.error
  let doc
  try {
    doc = readProject(text.value)
  } catch (e) {
    return e.message
  }
  commit('loadProject', { ...doc, path: path.value })
  commit('resetChartPath')
  commit('setLoader', false)
  commit('clearHistory')
  commit('markSaved')
  emitEvent('UIOpenProject')
  return null
}

// Saving empties the undo history before the record is written.
async function saveProject({ state, commit }, { askPath = false } = {}) {
  let path = state.kaFilePath
  if (!path || askPath) {
    const r = await askApp('RequestSavePath', '', '*.QOVE')
    if (!r.ok) return commit('setMessage', r.error)
    path = r.value
  }
  commit('clearHistory')
  const text = projectText(state)
  commit('setLoader', true)
  const r = await askApp('RequestSaveProject', path, text)
  if (r.ok) {
    commit('setFilePath', path)
    commit('markSaved')
  }
  commit('setMessage', r.ok ? r.value : r.error)
}

// Each page is shown in turn, given time to draw, and rendered into the
// thumbnail that the view code file carries.
async function exportView({ state, commit }, { renderCanvasPng, delay = 3000 }) {
  const path = await askApp('RequestSavePath', '', '*.QOVC')
  if (!path.ok) return commit('setMessage', path.error)
  commit('setLoader', true)
  const views = displayViews(state.kaViews)
  for (let i = 0; i < views.length; i++) {
    views[i].shot = ''
    commit('setCurrentPage', i)
    await sleep(delay)
    const bytes = await renderCanvasPng()
    const stored = await askApp('AppUIWriteFile', views[i].id, 'shot', `[${bytes.join(',')}]`)
    if (stored.ok) views[i].shot = mediaReference(stored.value)
  }
  const objText = writeDocument(displayDocument(views, state.kaBaiduMapKey))
  const r = await askApp('ReqestExportViewCode', path.value, objText, infoText(state.canvas), state.canvas.passwd)
  commit('setMessage', r.ok ? r.value : r.error)
}

export default [
  // A new project and an opened one start their history with one step.
  { name: 'newProject', undo: 'snapshot', perform: newProject },
  {
    name: 'openProject',
    undo: 'snapshot',
    async perform(context) {
      if (!(await context.dispatch('confirm', { title: '打开工程', text: OVERWRITE }))) return false
      const error = await openProject(context)
      if (error === null) return true
      context.commit('setMessage', error)
      return false
    },
  },
  { name: 'saveProject', undo: 'none', perform: saveProject },
  { name: 'exportView', undo: 'none', perform: exportView },
]
