import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createStore } from 'vuex'

vi.mock('../bridge/backend.js', () => import('./fakeBackend.js'))
const { answers } = await import('./fakeBackend.js')

const { callApp, emitEvent, shell } = await import('../bridge/backend.js')
const { storeOptions } = await import('./index.js')
const { readDocument } = await import('../model/textform/read.js')
const { writeDocument } = await import('../model/textform/write.js')

let store
beforeEach(() => {
  for (const k of Object.keys(answers)) delete answers[k]
  vi.clearAllMocks()
  store = createStore(storeOptions())
  store.dispatch('startDesigner')
})

// The confirmation dialog is answered at once by the button with this
// test name ("confirm-yes": go on without saving, "confirm-no": cancel,
// "confirm-save").
function autoConfirm(yes = true) {
  const test = typeof yes === 'string' ? yes : yes ? 'confirm-yes' : 'confirm-no'
  store.watch(
    (s) => s.ask.show,
    (show) => show && store.dispatch('answerConfirm', store.state.ask.choices.find((c) => c.test === test).value),
  )
}
const dropLabel = () => store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })

describe('canvas drops', () => {
  it('a label dropped at zoom 30 gets a 104 × 26 frame, a name and the selection', async () => {
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 5, y: 7 })
    await store.dispatch('dropOnCanvas', { payload: { type: 'icon', value: 'mdiAccount' }, x: 0, y: 0 })
    const [label, icon] = store.getters.page.components
    expect(label.style).toMatchObject({ left: 5, top: 7, width: 104, height: 26 })
    expect(label.customName).toBe('文本-0')
    expect(icon).toMatchObject({ name: 'mdiAccount', component: 'KaSVGIcon', customName: '图标-1' })
    expect(store.getters.selectedIds).toEqual([icon.id])
    expect(store.getters.canUndo).toBe(true)
  })
  it('a chart template drop copies the option; unknown payloads are ignored', async () => {
    await store.dispatch('dropOnCanvas', {
      payload: { type: 'chart', value: '00de94ff-ecda-4231-acde-f49e8777933d' },
      x: 0,
      y: 0,
    })
    await store.dispatch('dropOnCanvas', { payload: { type: 'data', sheet_key: 's' }, x: 0, y: 0 })
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'Nope' }, x: 0, y: 0 })
    const [chart, ...rest] = store.getters.page.components
    expect(rest).toEqual([])
    expect(chart.chartStyle.style.series[0].type).toBe('pie')
    chart.chartStyle.style.series[0].type = 'bar'
    await store.dispatch('dropOnCanvas', {
      payload: { type: 'chart', value: '00de94ff-ecda-4231-acde-f49e8777933d' },
      x: 0,
      y: 0,
    })
    expect(store.getters.page.components[1].chartStyle.style.series[0].type).toBe('pie')
  })
})

describe('zoom', () => {
  it('rescales every page and remembers the previous zoom', async () => {
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 10, y: 10 })
    await store.dispatch('setZoom', 60)
    expect(store.getters.page.components[0].style).toMatchObject({ left: 20, top: 20, width: 208, height: 52 })
    expect(store.state.canvas).toMatchObject({ scale: 60, scale_backup: 30 })
  })
})

describe('project commands', () => {
  it('save asks for a path once, empties the history and sends the whole record', async () => {
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })
    await store.dispatch('saveProject')
    await store.dispatch('saveProject')
    expect(callApp.mock.calls.filter((c) => c[0] === 'RequestSavePath')).toEqual([['RequestSavePath', '', '*.QOVE']])
    const [, path, text] = callApp.mock.calls.find((c) => c[0] === 'RequestSaveProject')
    expect(path).toBe('/tmp/a.QOVE')
    const saved = readDocument(text)
    expect(saved.kaViews[0].components).toHaveLength(1)
    expect(saved).not.toHaveProperty('ask')
    expect(saved.kaSnapshot).toEqual({})
    expect(store.state).toMatchObject({
      kaFilePath: '/tmp/a.QOVE',
      kaMessage: '保存完成',
      kaShow: true,
      kaShowLoader: false,
    })
    expect(store.getters.canUndo).toBe(false)
  })

  it('a failed save path is shown and nothing is written', async () => {
    answers.RequestSavePath = 'Error:没有选择文件'
    await store.dispatch('saveProject')
    expect(store.state.kaMessage).toBe('Error:没有选择文件')
    expect(callApp).not.toHaveBeenCalledWith('RequestSaveProject', expect.anything(), expect.anything())
  })

  it('open loads the document, takes a snapshot and tells the page', async () => {
    autoConfirm()
    const doc = {
      canvas: { scale: 50, width: 800 },
      kaViews: [{ id: 'P', shot: 'x', components: [], componet_ids: [], snapindex: 3 }],
      kaBaiduMapKey: 'k',
    }
    answers.SelectFileDialog = '/tmp/p.QOVE'
    answers.ReqestOpenProjectData = writeDocument(doc)
    await store.dispatch('openProject')
    expect(store.state.canvas).toMatchObject({ scale: 50, width: 800, height: 1080 })
    expect(store.getters.page).toMatchObject({ id: 'P', shot: '', snapindex: -1 })
    expect(store.state.undoPosition).toEqual({ index: 0, size: 1 })
    expect(store.state).toMatchObject({ kaBaiduMapKey: 'k', kaFilePath: '/tmp/p.QOVE', kaShowLoader: false })
    expect(emitEvent).toHaveBeenCalledWith('UIOpenProject')
  })

  it.each([
    ['an error answer', 'Error:文件路径有误', 'Error:文件路径有误'],
    ['text that is not a document', '{"a":1}', 'not a project document'],
  ])('open with %s leaves the document and shows a message', async (_, text, message) => {
    autoConfirm()
    const before = store.getters.page.id
    answers.SelectFileDialog = '/tmp/p.QOVE'
    answers.ReqestOpenProjectData = text
    await store.dispatch('openProject')
    expect(store.getters.page.id).toBe(before)
    expect(store.state.kaMessage).toBe(message)
    expect(store.state.kaShowLoader).toBe(false)
  })

  it('new project keeps the first page and canvas, drops everything else', async () => {
    autoConfirm()
    answers.ReqestNewProject = ''
    store.commit('setCanvasField', { key: 'width', value: 800 })
    const first = store.getters.page.id
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })
    await store.dispatch('insertPageAfter', 0)
    await store.dispatch('newProject')
    expect(store.state.kaViews).toHaveLength(1)
    expect(store.getters.page).toMatchObject({ id: first, components: [] })
    expect(store.state.undoPosition).toEqual({ index: 0, size: 1 })
    expect(store.state.canvas.width).toBe(800)
    expect(store.state.kaCounter).toBe(1)
  })

  it('new project shows a back-end refusal prefixed with 1, and nothing happens on "取消"', async () => {
    autoConfirm()
    answers.ReqestNewProject = 'busy'
    await store.dispatch('newProject')
    expect(store.state.kaMessage).toBe('1busy')
    const s2 = createStore(storeOptions())
    s2.watch(
      (s) => s.ask.show,
      (show) => show && s2.dispatch('answerConfirm', false),
    )
    callApp.mockClear()
    await s2.dispatch('newProject')
    expect(callApp).not.toHaveBeenCalled()
  })

  it('export stores thumbnails and sends the display document, info text and password', async () => {
    answers.RequestSavePath = '/tmp/v.QOVC'
    answers.AppUIWriteFile = (pageId) => (pageId === store.state.kaViews[0].id ? `${pageId}QOVshot.png` : 'Error: disk')
    answers.ReqestExportViewCode = '导出完成'
    store.commit('setCanvasField', { key: 'passwd', value: 'pw' })
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })
    await store.dispatch('insertPageAfter', 0)
    await store.dispatch('exportView', { renderCanvasPng: async () => [1, 2, 3], whenDrawn: async () => true })
    expect(callApp).toHaveBeenCalledWith('AppUIWriteFile', expect.any(String), 'shot', '[1,2,3]')
    const [, path, objText, info, passwd] = callApp.mock.calls.find((c) => c[0] === 'ReqestExportViewCode')
    expect([path, passwd]).toEqual(['/tmp/v.QOVC', 'pw'])
    expect(JSON.parse(info).passwd).toBe('')
    const doc = readDocument(objText)
    expect(doc.views[0].shot).toMatch(/^Zelmora.{9}.*QOVshot\.png$/)
    expect(doc.views[1].shot).toBe('')
    expect(doc.views[0].components[0].style.displayMode).toBe(true)
    expect(store.state.kaViews[0].components[0].style.displayMode).toBe(false)
    expect(store.state.kaCtrlIndex).toBe(1)
    expect(store.state.kaMessage).toBe('导出完成')
  })
})

describe('unsaved work', () => {
  it('a new project has no path: the next save asks for one', async () => {
    autoConfirm()
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    answers.ReqestNewProject = ''
    await store.dispatch('saveProject')
    await store.dispatch('newProject')
    expect(store.state.kaFilePath).toBe('')
    answers.RequestSavePath = 'Error:没有选择文件'
    await store.dispatch('saveProject')
    expect(callApp.mock.calls.filter((c) => c[0] === 'RequestSaveProject')).toHaveLength(1)
  })

  it('edits mark the document unsaved until it is saved or opened', async () => {
    autoConfirm()
    expect(store.getters.unsaved).toBe(false)
    await dropLabel()
    expect(store.getters.unsaved).toBe(true)
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    await store.dispatch('saveProject')
    expect(store.getters.unsaved).toBe(false)
  })

  it.each([
    ['confirm-no', { saved: 0, replaced: false }],
    ['confirm-yes', { saved: 0, replaced: true }],
    ['confirm-save', { saved: 1, replaced: true }],
  ])('with unsaved changes "新建工程" answered %s', async (button, { saved, replaced }) => {
    autoConfirm(button)
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    answers.ReqestNewProject = ''
    await dropLabel()
    await store.dispatch('newProject')
    expect(store.state.ask.choices.map((c) => c.text)).toEqual(['保存', '不保存', '取消'])
    expect(callApp.mock.calls.filter((c) => c[0] === 'RequestSaveProject')).toHaveLength(saved)
    expect(store.getters.page.components).toHaveLength(replaced ? 0 : 1)
  })

  it('a save that fails keeps the document on "新建工程"', async () => {
    autoConfirm('confirm-save')
    answers.RequestSavePath = 'Error:没有选择文件'
    await dropLabel()
    await store.dispatch('newProject')
    expect(store.getters.page.components).toHaveLength(1)
    expect(callApp).not.toHaveBeenCalledWith('ReqestNewProject')
  })

  it.each([
    ['without changes', false, null, { leave: false, quit: true }],
    ['with changes, discarded', true, 'confirm-yes', { leave: true, quit: true }],
    ['with changes, cancelled', true, 'confirm-no', { leave: false, quit: false }],
  ])('"退出程序" %s', async (_, change, button, { leave, quit }) => {
    if (button) autoConfirm(button)
    if (change) await dropLabel()
    emitEvent.mockClear()
    await store.dispatch('quit')
    expect(emitEvent.mock.calls.some((c) => c[0] === 'UIDocumentState' && c[1] === 'leave')).toBe(leave)
    expect(shell.mock.calls).toEqual(quit ? [['Quit']] : [])
  })
})

describe('page strip', () => {
  it('deleting a page with components asks, and undo brings it back', async () => {
    await dropLabel()
    await store.dispatch('insertPageAfter', 0)
    for (const yes of [false, true]) {
      const deleting = store.dispatch('deletePage', 0)
      expect(store.state.ask).toMatchObject({
        show: true,
        title: '删除视图',
        text: '该视图有 1 个组件，确定要删除吗？',
      })
      await store.dispatch('answerConfirm', yes)
      await deleting
      expect(store.state.kaViews).toHaveLength(yes ? 1 : 2)
    }
    await store.dispatch('undo')
    expect(store.state.kaViews.map((p) => p.components.length)).toEqual([1, 0])
    // An empty page goes without a question.
    await store.dispatch('deletePage', 1)
    expect(store.state.kaViews).toHaveLength(1)
  })
  it('deleting the only page leaves one empty page', async () => {
    autoConfirm()
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })
    await store.dispatch('deletePage', 0)
    expect(store.state.kaViews).toHaveLength(1)
    expect(store.getters.page.components).toEqual([])
  })
  it('undo and redo walk the page history', async () => {
    await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x: 0, y: 0 })
    await store.dispatch('undo')
    expect(store.getters.page.components).toHaveLength(0)
    expect(store.getters.canRedo).toBe(true)
    await store.dispatch('redo')
    expect(store.getters.page.components).toHaveLength(1)
  })
})
