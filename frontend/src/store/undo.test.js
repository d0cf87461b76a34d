import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createStore } from 'vuex'
import { toRaw } from 'vue'

vi.mock('../bridge/backend.js', () => import('./fakeBackend.js'))
const { answers } = await import('./fakeBackend.js')

const { storeOptions } = await import('./index.js')
const { defineActions } = await import('./registry.js')

let store
const page = () => store.getters.page
const label = (i = 0) => page().components[i]
// What undo must bring back: pages, their order, the canvas record. The
// thumbnail is a picture of the page, not part of the edit.
const documentOf = () =>
  JSON.parse(JSON.stringify({ views: store.state.kaViews.map(({ shot: _, ...p }) => p), canvas: store.state.canvas }))

async function drop(x, y) {
  await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x, y })
  return label(page().components.length - 1)
}

// Two pages; two labels on the first, selected is the second.
beforeEach(async () => {
  store = createStore(storeOptions())
  await store.dispatch('startDesigner')
  await drop(0, 0)
  await drop(200, 0)
  await store.dispatch('insertPageAfter', 0)
  await store.dispatch('selectPage', 0)
  // Questions (a page with components) are answered yes.
  store.watch(
    (s) => s.ask.show,
    (show) => show && store.dispatch('answerConfirm', true),
  )
})

describe('the action registry', () => {
  const entry = (name, undo = 'none') => ({ name, undo, perform() {} })
  it.each([
    ['a name registered twice', [entry('a'), entry('a')], {}, 'registered twice'],
    ['a name that is also a mutation', [entry('setViews')], { setViews() {} }, 'also the name of a mutation'],
    ['an unknown undo policy', [entry('a', 'sometimes')], {}, 'undo must be'],
    ['coalescing without a key', [entry('a', 'coalesce')], {}, 'coalesce(payload)'],
  ])('refuses %s', (_, entries, mutations, message) => {
    expect(() => defineActions(entries, mutations)).toThrow(message)
  })

  it('counts edits, so the document knows it changed since saving', async () => {
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    await store.dispatch('saveProject')
    expect(store.getters.unsaved).toBe(false)
    store.commit('setSelection', [label().id])
    await store.dispatch('showBoard', 2)
    expect(store.getters.unsaved).toBe(false)
    await store.dispatch('stack', 'raise')
    expect(store.getters.unsaved).toBe(true)
  })
})

describe('undo and redo', () => {
  // Each edit is one step: undo gives the document before it, redo after.
  const EDITS = {
    move: async () => {
      await store.dispatch('pressComponent', { id: label().id, point: { x: 5, y: 5 } })
      await store.dispatch('dragTo', { x: 35, y: 25 })
      await store.dispatch('release')
    },
    resize: async () => {
      await store.dispatch('pressHandle', { id: label().id, handle: 'rb' })
      await store.dispatch('dragTo', { x: 120, y: 40 })
      await store.dispatch('dragTo', { x: 150, y: 60 })
      await store.dispatch('release')
    },
    'style field': () =>
      store.dispatch('setStyleField', { id: label().id, member: 'innerStyle', key: 'fontSize', value: 40, focus: 1 }),
    'canvas setting': () => store.dispatch('editCanvas', { key: 'width', value: 1280, focus: 2 }),
    'page background': () => store.dispatch('setPageBackground', { value: '#112233', focus: null }),
    rename: () => store.dispatch('renameComponent', { id: label().id, name: '标题', focus: 3 }),
    'page insert': () => store.dispatch('insertPageAfter', 1),
    'page delete': () => store.dispatch('deletePage', 0),
    'page reorder': () => store.dispatch('movePage', { from: 1, to: 0 }),
    'page dwell': () => store.dispatch('setPageDwell', { index: 1, seconds: 7 }),
    group: async () => {
      store.commit(
        'setSelection',
        page().components.map((c) => c.id),
      )
      await store.dispatch('group')
    },
  }

  it.each(Object.keys(EDITS))('%s undoes and redoes to the same document', async (name) => {
    const before = documentOf()
    await EDITS[name]()
    const after = documentOf()
    expect(after).not.toEqual(before)
    await store.dispatch('undo')
    expect(documentOf()).toEqual(before)
    await store.dispatch('redo')
    expect(documentOf()).toEqual(after)
  })

  it('an undo or redo keeps the records it does not change', async () => {
    const kept = () => [toRaw(label(1)), toRaw(store.state.kaViews[1])]
    const before = kept()
    await EDITS.move()
    for (const go of ['undo', 'redo']) {
      const moved = toRaw(label(0))
      await store.dispatch(go)
      kept().forEach((record, i) => expect(record).toBe(before[i]))
      expect(toRaw(label(0))).not.toBe(moved)
    }
  })

  it('a page dwell play cannot use is refused; clearing it removes the member', async () => {
    for (const seconds of [0, 0.5, 3601, Number.NaN]) {
      expect(await store.dispatch('setPageDwell', { index: 0, seconds })).toBe(false)
    }
    expect('dwell' in page()).toBe(false)
    await store.dispatch('setPageDwell', { index: 0, seconds: 2 })
    expect(page().dwell).toBe(2)
    await store.dispatch('setPageDwell', { index: 0, seconds: null })
    expect('dwell' in page()).toBe(false)
  })

  it('typing five characters into one field is one step; a new visit to the field is another', async () => {
    const id = label().id
    const type = (name, focus) => store.dispatch('renameComponent', { id, name, focus })
    const name = label().customName
    for (const text of ['a', 'ab', 'abc', 'abcd', 'abcde']) await type(text, 7)
    await type('abcdef', 8)
    await store.dispatch('undo')
    expect(label().customName).toBe('abcde')
    await store.dispatch('undo')
    expect(label().customName).toBe(name)
  })

  it('font size, name and page deletion come back in reverse order and go again in order', async () => {
    const id = label(1).id
    const secondPage = store.state.kaViews[1].id
    await store.dispatch('setStyleField', { id, member: 'innerStyle', key: 'fontSize', value: 36, focus: 11 })
    await store.dispatch('renameComponent', { id, name: '销售额', focus: 12 })
    await store.dispatch('deletePage', 1)
    const first = () => store.state.kaViews[0].components[1]
    const state = () => [
      store.state.kaViews.length,
      first().customName,
      first().innerStyle.fontSize,
      store.state.kaCtrlIndex,
    ]
    expect(state()).toEqual([1, '销售额', 36, 0])
    // Each undo shows the page it changed.
    const seen = []
    for (let i = 0; i < 3; i++) {
      await store.dispatch('undo')
      seen.push(state())
    }
    expect(seen).toEqual([
      [2, '销售额', 36, 1],
      [2, '文本-1', 36, 0],
      [2, '文本-1', 24, 0],
    ])
    expect(store.state.kaViews[1].id).toBe(secondPage)
    for (let i = 0; i < 3; i++) await store.dispatch('redo')
    expect(state()).toEqual([1, '销售额', 36, 0])
    expect(store.getters.canRedo).toBe(false)
  })

  it('undo shows the page it changes', async () => {
    await store.dispatch('selectPage', 1)
    await store.dispatch('setPageBackground', { value: '#440000', focus: null })
    await store.dispatch('selectPage', 0)
    await store.dispatch('undo')
    expect(store.state.kaCtrlIndex).toBe(1)
    expect(page().background_color).toBe('#003355')
  })

  it('keeps the zoom in force: restored geometry is rescaled to it', async () => {
    await EDITS.move()
    const moved = { ...label().style }
    await store.dispatch('setZoom', 60)
    await store.dispatch('undo')
    expect(store.state.canvas.scale).toBe(60)
    expect([label().style.left, label().style.width]).toEqual([0, 208])
    await store.dispatch('redo')
    expect([label().style.left, label().style.top]).toEqual([moved.left * 2, moved.top * 2])
  })
})
