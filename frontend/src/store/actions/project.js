// The project commands of the top menu bar.
import { askApp } from '../../bridge/answers.js'
import { emitEvent, shell } from '../../bridge/backend.js'
import { projectText, readProject } from '../../model/document.js'
import { displayDocument, displayViews, infoText } from '../../model/display.js'
import { writeDocument } from '../../model/textform/write.js'
import { mediaReference } from '../../model/media.js'
import { renderThumbnail } from '../thumbnails.js'

const OVERWRITE = '该操作会导致当前工程被覆盖，确定吗？'
const UNSAVED = '当前工程有未保存的修改，是否先保存？'
const SAVE_DISCARD_CANCEL = [
  { value: 'save', text: '保存', color: 'primary', test: 'confirm-save' },
  { value: 'discard', text: '不保存', color: 'red', test: 'confirm-yes' },
  { value: 'cancel', text: '取消', test: 'confirm-no' },
]

// Before the document is replaced or the program ends: with unsaved changes
// the user saves, discards or stays; without, the plain question (if any).
// True when the command may go on.
async function settleChanges({ getters, dispatch }, { title, text }) {
  if (!getters.unsaved) return text ? dispatch('confirm', { title, text }) : true
  const choice = await dispatch('confirm', { title, text: UNSAVED, choices: SAVE_DISCARD_CANCEL })
  if (choice === 'save') return (await dispatch('saveProject')) === true
  return choice === 'discard'
}

// A refusal is shown behind "1", a call that could not be made behind "2".
async function newProject(context) {
  const { commit } = context
  if (!(await settleChanges(context, { title: '新建工程', text: OVERWRITE }))) return false
  const r = await askApp('ReqestNewProject')
  if (!r.ok) {
    commit('setMessage', `${r.rejected ? 2 : 1}${r.error}`)
    return false
  }
  commit('resetProject')
  commit('clearHistory')
  commit('markSaved')
}

// A path given by the caller (a file the program was launched with) skips the dialog.
async function openProject(context, givenPath) {
  const { commit } = context
  const path = givenPath ? { ok: true, value: givenPath } : await askApp('SelectFileDialog', '*.QOVE')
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
  await pictureEveryPage(context)
  commit('setLoader', false)
  commit('clearHistory')
  commit('markSaved')
  emitEvent('UIOpenProject')
  return null
}

// The page strip shows every page's picture at once: each page is shown in
// turn and pictured once drawn (the renderer waits), then the first again.
async function pictureEveryPage({ state, commit }) {
  for (let i = 0; i < state.kaViews.length; i++) {
    commit('setCurrentPage', i)
    const shot = await renderThumbnail()
    if (shot) commit('setPageShot', { id: state.kaViews[i].id, shot })
  }
  commit('setCurrentPage', 0)
}

// Saving empties the undo history before the record is written. True when
// the file was written.
async function saveProject({ state, commit }, { askPath = false } = {}) {
  let path = state.kaFilePath
  if (!path || askPath) {
    const r = await askApp('RequestSavePath', '', '*.QOVE')
    if (!r.ok) {
      commit('setMessage', r.error)
      return false
    }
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
  return r.ok
}

// Unsaved changes settled, the back end is told to close without asking
// again; otherwise it asks its own question.
async function quit(context) {
  if (context.getters.unsaved) {
    if (!(await settleChanges(context, { title: '退出程序' }))) return false
    await emitEvent('UIDocumentState', 'leave')
  }
  await shell('Quit')
}

// Each page is shown in turn and, once drawn (whenDrawn), rendered into the
// thumbnail that the view code file carries.
async function exportView({ state, commit }, { renderCanvasPng, whenDrawn }) {
  const path = await askApp('RequestSavePath', '', '*.QOVC')
  if (!path.ok) return commit('setMessage', path.error)
  commit('setLoader', true)
  const views = displayViews(state.kaViews)
  for (let i = 0; i < views.length; i++) {
    views[i].shot = ''
    commit('setCurrentPage', i)
    await whenDrawn()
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
    async perform(context, givenPath) {
      if (!(await settleChanges(context, { title: '打开工程', text: OVERWRITE }))) return false
      const error = await openProject(context, givenPath)
      if (error === null) return true
      context.commit('setMessage', error)
      return false
    },
  },
  { name: 'saveProject', undo: 'none', perform: saveProject },
  { name: 'exportView', undo: 'none', perform: exportView },
  { name: 'quit', undo: 'none', perform: quit },
]
