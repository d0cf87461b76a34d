// Snapping in gestures, locked and hidden components, the arrow keys, the
// layers panel's restacking, duplicate and distribute through the store.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createStore } from 'vuex'

vi.mock('../bridge/backend.js', () => import('./fakeBackend.js'))
const { storeOptions } = await import('./index.js')
const { layerOrder } = await import('../model/layers.js')

let store
const page = () => store.getters.page
const comps = () => page().components
const at = (c) => [c.style.left, c.style.top]
const byId = (id) => comps().find((c) => c.id === id)
const steps = () => store.state.undoPosition.index

async function drop(x, y) {
  await store.dispatch('dropOnCanvas', { payload: { type: 'comp', value: 'KaLabel' }, x, y })
  return comps().at(-1)
}

beforeEach(async () => {
  store = createStore(storeOptions())
  await store.dispatch('startDesigner')
})

describe('moving with snapping', () => {
  // Labels are 104 × 26 at zoom 30; the page is 576 × 324.
  it('snaps a dragged frame to a neighbour’s edge with a guide, and not with Alt', async () => {
    const a = await drop(100, 100)
    const b = await drop(300, 150)
    await store.dispatch('pressComponent', { id: b.id, point: { x: 310, y: 160 } })
    // b's left would land at 207: a's right edge is 204.
    await store.dispatch('dragTo', { x: 217, y: 200 })
    expect(at(byId(b.id))).toEqual([204, 190])
    expect(store.state.gesture.guides).toContainEqual(expect.objectContaining({ axis: 'x', at: 204 }))
    expect(store.state.gesture.readout).toMatchObject({ x: 204, y: 190, w: 104, h: 26 })
    await store.dispatch('dragTo', { x: 217, y: 200, free: true })
    expect(at(byId(b.id))).toEqual([207, 190])
    expect(store.state.gesture.guides).toEqual([])
    await store.dispatch('release')
    expect(at(byId(a.id))).toEqual([100, 100])
  })

  it('a resize snaps the edge its handle moves', async () => {
    await drop(100, 100)
    const b = await drop(100, 200)
    await store.dispatch('pressHandle', { id: b.id, handle: 'r' })
    await store.dispatch('dragTo', { x: 0, y: 0 })
    // Right edge dragged to 290: the page centre line 288 takes it.
    await store.dispatch('dragTo', { x: 290, y: 213 })
    await store.dispatch('release')
    expect(byId(b.id).style.width).toBe(188)
  })

  it('a locked component is neither pressed, moved with the selection, banded nor nudged', async () => {
    const a = await drop(10, 10)
    const b = await drop(200, 10)
    await store.dispatch('selectAll')
    expect(store.getters.selectedIds).toEqual([a.id, b.id])
    await store.dispatch('setLayerFlag', { id: a.id, flag: 'locked', value: true })
    expect(store.getters.selectedIds).toEqual([b.id])
    await store.dispatch('selectLayer', { id: a.id, toggle: true })
    await store.dispatch('pressComponent', { id: b.id, point: { x: 210, y: 20 } })
    await store.dispatch('dragTo', { x: 250, y: 60, free: true })
    await store.dispatch('release')
    await store.dispatch('nudge', { dx: 1, dy: 0 })
    expect(at(byId(a.id))).toEqual([10, 10])
    expect(at(byId(b.id))).toEqual([241, 50])

    await store.dispatch('pressComponent', { id: a.id, point: { x: 20, y: 20 } })
    expect(store.state.gesture).toBeNull()
    await store.dispatch('pressCanvas', { point: { x: 0, y: 0 } })
    await store.dispatch('dragTo', { x: 500, y: 300 })
    await store.dispatch('release')
    expect(store.getters.selectedIds).toEqual([b.id])
    await store.dispatch('selectAll')
    expect(store.getters.selectedIds).toEqual([b.id])
  })
})

describe('keyboard commands', () => {
  it('a burst of nudges is one undo step, a new burst another', async () => {
    const a = await drop(10, 10)
    const before = steps()
    for (const burst of [1, 1, 1, 2]) await store.dispatch('nudge', { dx: 10, dy: -1, burst })
    expect(at(byId(a.id))).toEqual([50, 6])
    expect(steps()).toBe(before + 2)
    await store.dispatch('undo')
    expect(at(byId(a.id))).toEqual([40, 7])
    await store.dispatch('undo')
    expect(at(byId(a.id))).toEqual([10, 10])
  })

  it('duplicate copies the selection beside it and selects the copies; the clipboard stays', async () => {
    const a = await drop(10, 10)
    const b = await drop(100, 50)
    await store.dispatch('selectAll')
    await store.dispatch('duplicate')
    expect(comps().map(at)).toEqual([
      [10, 10],
      [100, 50],
      [20, 20],
      [110, 60],
    ])
    expect(store.getters.selectedIds).toEqual(
      comps()
        .slice(2)
        .map((c) => c.id),
    )
    expect(new Set(comps().map((c) => c.id)).size).toBe(4)
    expect(store.state.kaCopy).toEqual([])
    await store.dispatch('clearSelection')
    expect(store.getters.selectedIds).toEqual([])
    expect([a.id, b.id]).toEqual(
      comps()
        .slice(0, 2)
        .map((c) => c.id),
    )
  })

  it('a paste without a pointer point lands beside the originals', async () => {
    await drop(10, 10)
    await store.dispatch('selectAll')
    await store.dispatch('copy')
    await store.dispatch('paste')
    expect(at(comps()[1])).toEqual([20, 20])
  })
})

describe('layers', () => {
  it('a restack renumbers the page and is one undo step', async () => {
    const [a, b, c] = [await drop(0, 0), await drop(10, 0), await drop(20, 0)]
    const before = steps()
    await store.dispatch('restackLayer', { id: a.id, to: 0 })
    expect(layerOrder(comps()).map((x) => x.id)).toEqual([a.id, c.id, b.id])
    expect(steps()).toBe(before + 1)
    await store.dispatch('undo')
    expect(layerOrder(comps()).map((x) => x.id)).toEqual([c.id, b.id, a.id])
  })

  it('hiding takes the component out of the selection and keeps it in the document', async () => {
    const a = await drop(0, 0)
    await store.dispatch('setLayerFlag', { id: a.id, flag: 'hidden', value: true })
    expect(store.getters.selectedIds).toEqual([])
    expect(byId(a.id).hidden).toBe(true)
    expect(await store.dispatch('setLayerFlag', { id: a.id, flag: 'style', value: true })).toBe(false)
  })
})

describe('distribute', () => {
  it('spaces three selected equally and is one undo step; two do nothing', async () => {
    const [a, b, c] = [await drop(0, 0), await drop(150, 40), await drop(400, 80)]
    await store.dispatch('selectLayer', { id: a.id })
    await store.dispatch('selectLayer', { id: b.id, toggle: true })
    expect(await store.dispatch('distribute', 'horizontal')).toBe(false)
    await store.dispatch('selectLayer', { id: c.id, toggle: true })
    const before = steps()
    await store.dispatch('distribute', 'horizontal')
    expect(comps().map(at)).toEqual([
      [0, 0],
      [200, 40],
      [400, 80],
    ])
    expect(steps()).toBe(before + 1)
  })
})
