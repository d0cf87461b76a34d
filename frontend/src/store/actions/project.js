// The project commands of the top menu bar.
import { callApp, emitEvent, isError } from '../../bridge/backend.js'
import { projectText, readProject } from '../../model/document.js'
import { displayDocument, displayViews, infoText } from '../../model/display.js'
import { writeDocument } from '../../model/textform/write.js'
import { mediaReference } from '../../model/media.js'

const OVERWRITE = '该操作会导致当前工程被覆盖，确定吗？'
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

export async function newProject({ commit, dispatch }) {
  if (!(await dispatch('confirm', { title: '新建工程', text: OVERWRITE }))) return
  try {
    const answer = await callApp('ReqestNewProject')
    if (answer) return commit('showMessage', `1${answer}`)
    commit('newProject')
    await dispatch('snapshot')
  } catch (e) {
    commit('showMessage', `2${e instanceof Error ? e.message : e}`)
  }
}

export async function openProject({ commit, dispatch }) {
  if (!(await dispatch('confirm', { title: '打开工程', text: OVERWRITE }))) return
  try {
    const path = await callApp('SelectFileDialog', '*.QOVE')
    if (isError(path)) return commit('showMessage', path)
    commit('setLoader', true)
    const text = await callApp('ReqestOpenProjectData', path)
    if (isError(text)) return commit('showMessage', text)
    const doc = readProject(text)
    commit('loadProject', { ...doc, path })
    commit('resetChartPath')
    commit('setLoader', false)
    await dispatch('snapshot')
    emitEvent('UIOpenProject')
  } catch (e) {
    dispatch('fail', e)
  }
}

export async function saveProject({ state, commit, dispatch }, { askPath = false } = {}) {
  try {
    let path = state.kaFilePath
    if (!path || askPath) {
      path = await callApp('RequestSavePath', '', '*.QOVE')
      if (isError(path)) return commit('showMessage', path)
    }
    commit('clearHistory')
    const text = projectText(state)
    commit('setLoader', true)
    const answer = await callApp('RequestSaveProject', path, text)
    if (!isError(answer)) commit('setFilePath', path)
    commit('showMessage', answer)
  } catch (e) {
    dispatch('fail', e)
  }
}

// Each page is shown in turn, given time to draw, and rendered into the
// thumbnail that the view code file carries.
export async function exportView({ state, commit, dispatch }, { renderCanvasPng, delay = 3000 }) {
  try {
    const path = await callApp('RequestSavePath', '', '*.QOVC')
    if (isError(path)) return commit('showMessage', path)
    commit('setLoader', true)
    const views = displayViews(state.kaViews)
    for (let i = 0; i < views.length; i++) {
      views[i].shot = ''
      commit('selectPage', i)
      await sleep(delay)
      const bytes = await renderCanvasPng()
      const answer = await callApp('AppUIWriteFile', views[i].id, 'shot', `[${bytes.join(',')}]`)
      if (!String(answer).includes('Error')) views[i].shot = mediaReference(answer)
    }
    const objText = writeDocument(displayDocument(views, state.kaBaiduMapKey))
    const answer = await callApp('ReqestExportViewCode', path, objText, infoText(state.canvas), state.canvas.passwd)
    commit('showMessage', answer)
  } catch (e) {
    dispatch('fail', e)
  }
}
