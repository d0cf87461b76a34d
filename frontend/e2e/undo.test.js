// Undo and redo across the style board, the name field and the page strip,
// driven with the mouse and keyboard in Chromium against browser mode.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { openDesigner } from './support.js'

const here = dirname(fileURLToPath(import.meta.url))
const SHOTS = resolve(here, '../../test-results')

let program
let browser
let page

before(async () => {
  mkdirSync(SHOTS, { recursive: true })
  ;({ program, browser, page } = await openDesigner())
})

after(async () => {
  await browser?.close()
  await program?.stop()
})

const shot = (name) => page.screenshot({ path: join(SHOTS, `undo-${name}.png`) })

// Pages, and the first page's label: name and font size.
function state() {
  return page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const label = store.state.kaViews[0].components[0]
    return [store.state.kaViews.length, label.customName, label.innerStyle.fontSize]
  })
}

async function pageMenu(index, title) {
  await page.click(`[data-test=page-${index}]`, { button: 'right' })
  await page.getByRole('listitem').filter({ hasText: title }).click()
}

// Selects all of a field's text and types over it, key by key.
async function typeOver(locator, text) {
  await locator.click()
  await page.keyboard.press('Control+A')
  await page.keyboard.type(text, { delay: 30 })
}

async function command(tip) {
  await page.click('[data-test=mode-project]')
  await page.click(`[data-test="${tip}"]`)
}

test('font size, name and a deleted page come back by undo, in reverse order, and go again by redo', async () => {
  await page.dragAndDrop('[data-test=palette-KaLabel]', '[data-test=canvas]', { targetPosition: { x: 60, y: 40 } })
  await pageMenu(0, '插入视图')
  await page.click('[data-test=page-0]')
  await page.locator('[data-test=canvas] [qov]').first().click()

  await page.click('[data-test=board-inner]')
  await page.click('[data-test=inner-fontSize] button')
  await typeOver(page.locator('[data-test=inner-fontSize] input'), '48')
  await typeOver(page.locator('[data-test=custom-name] input'), '销售额')
  await pageMenu(1, '删除视图')
  assert.deepEqual(await state(), [1, '销售额', 48])
  await shot('edited')

  const undone = []
  for (let i = 0; i < 3; i++) {
    await command('撤销')
    undone.push(await state())
  }
  assert.deepEqual(undone, [
    [2, '销售额', 48],
    [2, '文本-0', 48],
    [2, '文本-0', 24],
  ])
  await shot('undone')
  for (let i = 0; i < 3; i++) await command('重做')
  assert.deepEqual(await state(), [1, '销售额', 48])
  assert.equal(await page.locator('[data-test="重做"]').isDisabled(), true)
  await shot('redone')
})
