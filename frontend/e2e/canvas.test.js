// Canvas editing with real mouse events in Chromium against browser mode;
// the document is read back from the store after every step.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { startProgram, startBrowser } from './support.js'
import { handlePoint } from '../src/model/resize.js'
import { rotatePoint } from '../src/model/boxes.js'

let program
let browser
let page
let origin

before(async () => {
  program = await startProgram()
  browser = await startBrowser()
  page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
  await page.goto(program.url)
  await page.waitForSelector('[data-test=canvas]')
  const box = await page.locator('[data-test=canvas]').boundingBox()
  // Frames sit inside the canvas's 1 px border.
  origin = { x: box.x + 1, y: box.y + 1 }
})

after(async () => {
  await browser?.close()
  await program?.stop()
})

function doc() {
  return page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const { components, componet_ids: selected } = store.getters.page
    return JSON.parse(
      JSON.stringify({ components, selected, canUndo: store.getters.canUndo, canRedo: store.getters.canRedo }),
    )
  })
}

const screen = (p) => ({ x: origin.x + p.x, y: origin.y + p.y })
const frame = (c) => ({
  left: c.style.left,
  top: c.style.top,
  width: c.style.width,
  height: c.style.height,
  rotate: c.style.rotate,
})
const close = (a, b, tolerance, what) =>
  assert.ok(Math.abs(a - b) <= tolerance, `${what}: ${a} is not within ${tolerance} of ${b}`)

async function drag(from, to, steps = 5) {
  const a = screen(from)
  const b = screen(to)
  await page.mouse.move(a.x, a.y)
  await page.mouse.down()
  await page.mouse.move(b.x, b.y, { steps })
  await page.mouse.up()
}

async function click(p, button = 'left') {
  const s = screen(p)
  await page.mouse.click(s.x, s.y, { button })
}

async function command(tip, mode) {
  await page.click(`[data-test=mode-${mode}]`)
  await page.click(`[data-test="${tip}"]`)
}

async function menu(title) {
  await page.locator('[data-test=canvas-menu]').getByText(title).click()
  await page.locator('[data-test=canvas-menu]').waitFor({ state: 'hidden' })
}

// Playwright's target position is already inside the border.
async function dropLabel(p) {
  await page.dragAndDrop('[data-test=palette-KaLabel]', '[data-test=canvas]', { targetPosition: p })
}

test('dropping, selecting, moving, resizing, grouping, the clipboard and undo on the canvas', async (t) => {
  let labels

  await t.test('a label dropped at zoom 30 gets a 104 × 26 frame at the drop point', async () => {
    await dropLabel({ x: 40, y: 30 })
    const d = await doc()
    assert.equal(d.components.length, 1)
    assert.deepEqual(frame(d.components[0]), { left: 40, top: 30, width: 104, height: 26, rotate: 0 })
    assert.equal(d.components[0].customName, '文本-0')
    assert.deepEqual(d.selected, [d.components[0].id])
  })

  await t.test('a rubber band selects the three components it covers', async () => {
    await dropLabel({ x: 200, y: 30 })
    await dropLabel({ x: 40, y: 150 })
    await dropLabel({ x: 420, y: 250 })
    await drag({ x: 10, y: 10 }, { x: 330, y: 200 })
    const d = await doc()
    labels = d.components.slice(0, 3).map((c) => c.id)
    assert.deepEqual(d.selected, labels)
  })

  await t.test('pressing one of them moves all three', async () => {
    const before = await doc()
    await drag({ x: 252, y: 43 }, { x: 272, y: 63 })
    const d = await doc()
    d.components.forEach((c, i) => {
      const shift = labels.includes(c.id) ? 20 : 0
      assert.equal(c.style.left, before.components[i].style.left + shift)
      assert.equal(c.style.top, before.components[i].style.top + shift)
    })
    assert.equal(d.canUndo, true)
  })

  await t.test('the rotate handle turns one by the pointer’s angle about the canvas centre', async () => {
    await click({ x: 560, y: 10 })
    await click({ x: 80, y: 60 })
    assert.deepEqual((await doc()).selected, [labels[0]])
    const handle = await page.locator(`[qov="qov${labels[0]}"] [data-test=rotate]`).boundingBox()
    const from = { x: handle.x + handle.width / 2 - origin.x, y: handle.y + handle.height / 2 - origin.y }
    const to = rotatePoint(from, { x: 288, y: 162 }, 30)
    await drag(from, to, 8)
    close((await doc()).components[0].style.rotate, 30, 1, 'rotate')
  })

  await t.test('a corner handle of the turned frame resizes it, the opposite corner staying put', async () => {
    const before = (await doc()).components[0]
    const p = handlePoint(before.style, 'rb')
    const pull = rotatePoint({ x: 30, y: 20 }, { x: 0, y: 0 }, before.style.rotate)
    // The first movement after the press is not used.
    await drag(p, { x: p.x + pull.x, y: p.y + pull.y }, 6)
    const after = (await doc()).components[0]
    close(after.style.width, 134, 2, 'width')
    close(after.style.height, 46, 2, 'height')
    const [was, is] = [handlePoint(before.style, 'lt'), handlePoint(after.style, 'lt')]
    close(Math.hypot(was.x - is.x, was.y - is.y), 0, 1.5, 'opposite corner')
  })

  let grouped
  await t.test('"组合" and "拆分" keep each member where it is drawn', async () => {
    const before = await doc()
    await drag({ x: 5, y: 5 }, { x: 400, y: 230 })
    assert.deepEqual((await doc()).selected, labels)
    await command('组合', 'layout')
    let d = await doc()
    assert.equal(d.components.length, 2)
    grouped = d.components[1]
    assert.equal(grouped.component, 'KaGroup')
    assert.deepEqual(
      grouped.components.map((m) => m.id),
      labels,
    )
    assert.deepEqual(d.selected, [grouped.id])

    await command('拆分', 'layout')
    d = await doc()
    assert.deepEqual(
      d.components.map((c) => c.id),
      [before.components[3].id, ...labels],
    )
    for (const id of labels) {
      const [was, is] = [before, d].map((x) => frame(x.components.find((c) => c.id === id)))
      for (const k of Object.keys(was)) close(is[k], was[k], 1e-6, `${id} ${k}`)
    }
    assert.deepEqual(d.selected, labels)
  })

  await t.test('copy and paste three: at the pointer, +10, +20, only the last selected', async () => {
    await click({ x: 80, y: 180 }, 'right')
    await menu('复制组件')
    await click({ x: 300, y: 200 }, 'right')
    await menu('粘贴组件')
    const d = await doc()
    const pasted = d.components.slice(4)
    assert.deepEqual(
      pasted.map((c) => [c.style.left, c.style.top]),
      [
        [300, 200],
        [310, 210],
        [320, 220],
      ],
    )
    assert.deepEqual(
      pasted.map((c) => c.customName),
      labels.map((id) => d.components.find((c) => c.id === id).customName),
    )
    assert.equal(new Set(d.components.map((c) => c.id)).size, 7)
    assert.deepEqual(d.selected, [pasted[2].id])
  })

  await t.test('"撤销" takes the paste back in one step and "重做" restores it', async () => {
    await command('撤销', 'project')
    let d = await doc()
    assert.equal(d.components.length, 4)
    assert.equal(d.canRedo, true)
    await command('重做', 'project')
    d = await doc()
    assert.equal(d.components.length, 7)
    assert.equal(d.canRedo, false)
  })

  await t.test('Ctrl-clicking three in reverse page order and grouping takes exactly those', async () => {
    const before = await doc()
    const [l4, , l2, l3] = before.components.map((c) => c.id)
    await click({ x: 560, y: 10 })
    await page.keyboard.down('Control')
    for (const p of [
      { x: 80, y: 180 },
      { x: 300, y: 60 },
      { x: 470, y: 263 },
    ])
      await click(p)
    await page.keyboard.up('Control')
    assert.deepEqual((await doc()).selected, [l3, l2, l4])
    await command('组合', 'layout')
    const d = await doc()
    const kept = before.components.map((c) => c.id).filter((id) => ![l2, l3, l4].includes(id))
    assert.deepEqual(
      d.components.slice(0, -1).map((c) => c.id),
      kept,
    )
    assert.deepEqual(
      d.components.at(-1).components.map((m) => m.id),
      [l3, l2, l4],
    )
  })
})
