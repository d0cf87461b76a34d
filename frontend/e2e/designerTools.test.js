// The designer's keyboard, layers panel and snapping with real input in
// Chromium against browser mode; the document is read back from the store.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { designerForTests } from './support.js'
import { layerOrder } from '../src/model/layers.js'

const open = designerForTests({ before, after })
let origin

function doc() {
  return open.page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const { components, componet_ids: selected } = store.getters.page
    return JSON.parse(JSON.stringify({ components, selected }))
  })
}

const at = (c) => [c.style.left, c.style.top]
const byId = (d, id) => d.components.find((c) => c.id === id)

async function dropLabel(p) {
  await open.page.dragAndDrop('[data-test=palette-KaLabel]', '[data-test=canvas]', { targetPosition: p })
  return (await doc()).components.at(-1)
}

// A drag in canvas pixels with the mouse held down over several moves.
async function drag(from, to, steps = 6) {
  const { mouse } = open.page
  await mouse.move(origin.x + from.x, origin.y + from.y)
  await mouse.down()
  await mouse.move(origin.x + to.x, origin.y + to.y, { steps })
  await mouse.up()
}

test('keyboard, layers, locking and snapping', async (t) => {
  const { page } = open
  const box = await page.locator('[data-test=canvas]').boundingBox()
  origin = { x: box.x + 1, y: box.y + 1 }
  // Labels are 104 × 26 at zoom 30.
  const a = await dropLabel({ x: 60, y: 60 })
  const b = await dropLabel({ x: 300, y: 200 })

  await t.test('arrow keys nudge the selection, one undo step per burst; a field keeps its keys', async () => {
    await page.mouse.click(origin.x + 320, origin.y + 210)
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('Shift+ArrowDown')
    assert.deepEqual(at(byId(await doc(), b.id)), [302, 210])
    await page.keyboard.press('Control+z')
    assert.deepEqual(at(byId(await doc(), b.id)), [300, 200])

    await page.locator('[data-test=custom-name] input').click()
    await page.keyboard.press('Backspace')
    await page.keyboard.press('ArrowLeft')
    const d = await doc()
    assert.equal(d.components.length, 2)
    assert.equal(byId(d, b.id).customName, '文本-')
    assert.deepEqual(at(byId(d, b.id)), [300, 200])
  })

  await t.test('dragging a layer restacks the page', async () => {
    await page.click('[data-test=board-layers]')
    const order = async () => layerOrder((await doc()).components).map((c) => c.id)
    assert.deepEqual(await order(), [b.id, a.id])
    await page.dragAndDrop(`[data-test=layer-${a.id}]`, `[data-test=layer-${b.id}]`)
    assert.deepEqual(await order(), [a.id, b.id])
  })

  await t.test('a locked component cannot be moved on the canvas', async () => {
    await page.click(`[data-test=layer-lock-${a.id}]`)
    await drag({ x: 80, y: 70 }, { x: 180, y: 150 })
    const d = await doc()
    assert.deepEqual(at(byId(d, a.id)), [60, 60])
    assert.equal(byId(d, a.id).locked, true)
    await page.click(`[data-test=layer-lock-${a.id}]`)
  })

  await t.test('a drag that ends near another component’s edge snaps to it', async () => {
    // b's left edge released 3 px right of a's right edge (164).
    await drag({ x: 310, y: 210 }, { x: 177, y: 120 })
    assert.deepEqual(at(byId(await doc(), b.id)), [164, 110])
    // With Alt held it lands where it is let go.
    await page.keyboard.down('Alt')
    await drag({ x: 174, y: 120 }, { x: 177, y: 150 })
    await page.keyboard.up('Alt')
    assert.deepEqual(at(byId(await doc(), b.id)), [167, 140])
  })
})
