import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createStore } from 'vuex'

vi.mock('../bridge/backend.js', () => import('./fakeBackend.js'))
const { answers } = await import('./fakeBackend.js')

const { storeOptions } = await import('./index.js')
const { handlePoint } = await import('../model/resize.js')

let store
const page = () => store.getters.page
const comps = () => page().components
const frame = (c) => ({ left: c.style.left, top: c.style.top, width: c.style.width, height: c.style.height })

async function drop(type, x, y) {
  await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: type }, x, y })
  return comps().at(-1)
}

// Labels at (0,0), (200,0), (0,100), each 104 × 26 at zoom 30.
async function threeLabels() {
  return [await drop('KaLabel', 0, 0), await drop('KaLabel', 200, 0), await drop('KaLabel', 0, 100)]
}

beforeEach(async () => {
  store = createStore(storeOptions())
  await store.dispatch('startDesigner')
})

describe('gestures', () => {
  it('a band selects what it wholly covers, then pressing one moves all and snapshots once', async () => {
    const [a, b, c] = await threeLabels()
    await store.dispatch('pressCanvas', { point: { x: 250, y: 200 } })
    expect(store.getters.selectedIds).toEqual([])
    await store.dispatch('dragTo', { x: -5, y: -5 })
    await store.dispatch('release')
    expect(store.getters.selectedIds).toEqual([a.id, c.id])

    const history = store.state.undoPosition.index
    await store.dispatch('pressComponent', { id: b.id, point: { x: 210, y: 10 } })
    expect(store.getters.selectedIds).toEqual([a.id, c.id, b.id])
    // Alt held: no snapping.
    await store.dispatch('dragTo', { x: 220, y: 40, free: true })
    await store.dispatch('dragTo', { x: 230, y: 50, free: true })
    await store.dispatch('release')
    expect(comps().map((x) => [x.style.left, x.style.top])).toEqual([
      [20, 40],
      [220, 40],
      [20, 140],
    ])
    expect(store.state.undoPosition.index).toBe(history + 1)
  })

  it('a press without movement or with the right button takes no snapshot; the right button on empty canvas draws no band', async () => {
    const [a] = await threeLabels()
    const history = store.state.undoPosition.index
    await store.dispatch('pressComponent', { id: a.id, point: { x: 5, y: 5 } })
    await store.dispatch('release')
    await store.dispatch('pressComponent', { id: a.id, point: { x: 5, y: 5 }, button: 2 })
    await store.dispatch('dragTo', { x: 50, y: 50 })
    await store.dispatch('pressCanvas', { point: { x: 300, y: 300 }, button: 2 })
    expect(store.state.gesture).toBeNull()
    expect(store.state.undoPosition.index).toBe(history)
    expect(comps()[0].style.left).toBe(0)
  })

  it('a handle drag ignores the first movement and redraws the content', async () => {
    const a = await drop('KaLabel', 100, 100)
    store.commit('setComponentMember', { id: a.id, key: 'style', value: { ...a.style, rotate: 30 } })
    const before = comps()[0]
    const grip = handlePoint(before.style, 'rb')
    const inner = before.innerStyle
    await store.dispatch('pressHandle', { id: a.id, handle: 'rb' })
    await store.dispatch('dragTo', { x: grip.x + 50, y: grip.y + 50 })
    expect(frame(comps()[0])).toEqual(frame(before))
    await store.dispatch('dragTo', { x: grip.x + 1, y: grip.y + 20 })
    await store.dispatch('release')
    const after = comps()[0]
    expect(after.style.width).toBeGreaterThan(104)
    expect(after.innerStyle).not.toBe(inner)
    const [was, is] = [handlePoint(before.style, 'lt'), handlePoint(after.style, 'lt')]
    expect(Math.hypot(was.x - is.x, was.y - is.y)).toBeLessThan(1.5)
    expect(store.getters.canUndo).toBe(true)
  })

  it('rotation follows the pointer’s angle about the canvas centre, unbounded', async () => {
    const a = await drop('KaLabel', 10, 10)
    // The canvas is 576 × 324 at zoom 30: centre (288, 162).
    await store.dispatch('pressRotate', { id: a.id, point: { x: 388, y: 162 } })
    await store.dispatch('dragTo', { x: 288, y: 262 })
    expect(comps()[0].style.rotate).toBeCloseTo(90)
    await store.dispatch('release')
    expect(store.state.undoPosition.index).toBe(2)
  })
})

describe('layout commands', () => {
  it('grouping components selected in reverse page order takes exactly those', async () => {
    const [a, b, c] = await threeLabels()
    const d = await drop('KaImage', 300, 200)
    store.commit('setSelection', [d.id, c.id, a.id])
    await store.dispatch('group')
    expect(comps().map((x) => x.id)).toEqual([b.id, expect.any(String)])
    const g = comps()[1]
    expect(g).toMatchObject({ component: 'KaGroup', customName: '组-4' })
    expect(g.components.map((m) => m.id)).toEqual([d.id, c.id, a.id])
    expect(store.getters.selectedIds).toEqual([g.id])
    expect(store.state.kaCounter).toBe(5)

    await store.dispatch('ungroup')
    expect(comps().map((x) => x.id)).toEqual([b.id, d.id, c.id, a.id])
    expect(comps().map(frame)).toEqual([b, d, c, a].map(frame))
    expect(store.getters.selectedIds).toEqual([d.id, c.id, a.id])
  })

  it('grouping one and ungrouping a non-group do nothing and take no snapshot', async () => {
    const [a] = await threeLabels()
    const history = store.state.undoPosition.index
    store.commit('setSelection', [a.id])
    await store.dispatch('group')
    await store.dispatch('ungroup')
    expect(comps()).toHaveLength(3)
    expect(store.state.undoPosition.index).toBe(history)
  })

  it('stacking sequences on the selection take no snapshot', async () => {
    const [a, b, c] = await threeLabels()
    const z = () => comps().map((x) => x.style.zIndex)
    const history = store.state.undoPosition.index
    store.commit('setSelection', [a.id])
    await store.dispatch('stack', 'raise')
    await store.dispatch('stack', 'raise')
    expect(z()).toEqual([2, 0, 0])
    store.commit('setSelection', [b.id, c.id])
    await store.dispatch('stack', 'top')
    expect(z()).toEqual([2, 3, 4])
    store.commit('setSelection', [c.id])
    await store.dispatch('stack', 'lower')
    await store.dispatch('stack', 'lower')
    expect(z()).toEqual([2, 3, 1])
    await store.dispatch('stack', 'bottom')
    expect(z()).toEqual([2, 3, 0])
    expect(store.state.undoPosition.index).toBe(history)
  })
})

describe('clipboard', () => {
  it('pastes three at the pointer, +10 and +20 with new ids, selecting only the last', async () => {
    const three = await threeLabels()
    store.commit(
      'setSelection',
      three.map((x) => x.id),
    )
    await store.dispatch('copy')
    await store.dispatch('paste', { x: 300, y: 150 })
    const pasted = comps().slice(3)
    expect(pasted.map((x) => [x.style.left, x.style.top])).toEqual([
      [300, 150],
      [310, 160],
      [320, 170],
    ])
    expect(new Set(comps().map((x) => x.id)).size).toBe(6)
    expect(store.getters.selectedIds).toEqual([pasted[2].id])
  })

  it('cut removes the selection and paste brings it back; each step is one undo', async () => {
    const [a] = await threeLabels()
    store.commit('setSelection', [a.id])
    await store.dispatch('cut')
    expect(comps()).toHaveLength(2)
    expect(store.getters.selectedIds).toEqual([])
    await store.dispatch('paste', { x: 5, y: 6 })
    expect(comps()[2]).toMatchObject({ customName: a.customName, style: { left: 5, top: 6 } })
    await store.dispatch('undo')
    expect(comps()).toHaveLength(2)
    await store.dispatch('undo')
    expect(comps()).toHaveLength(3)
  })
})

describe('undo after saving', () => {
  it('stays disabled until the page has changed twice', async () => {
    answers.RequestSavePath = '/tmp/a.QOVE'
    answers.RequestSaveProject = '保存完成'
    const a = await drop('KaLabel', 0, 0)
    await store.dispatch('saveProject')
    expect(store.state.undoPosition.index).toBe(-1)
    expect([store.getters.canUndo, store.getters.canRedo]).toEqual([false, false])

    await store.dispatch('pressComponent', { id: a.id, point: { x: 0, y: 0 } })
    await store.dispatch('dragTo', { x: 10, y: 0 })
    await store.dispatch('release')
    expect(store.getters.canUndo).toBe(false)

    await store.dispatch('pressComponent', { id: a.id, point: { x: 0, y: 0 } })
    await store.dispatch('dragTo', { x: 10, y: 0 })
    await store.dispatch('release')
    expect(store.getters.canUndo).toBe(true)
    await store.dispatch('undo')
    expect(comps()[0].style.left).toBe(10)
    expect([store.getters.canUndo, store.getters.canRedo]).toEqual([false, true])
  })
})
