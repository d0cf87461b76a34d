// Undo and redo across the style board, the name field and the page strip,
// driven with the mouse and keyboard in Chromium against browser mode.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { designerForTests } from './support.js'

const here = dirname(fileURLToPath(import.meta.url))
const SHOTS = resolve(here, '../../test-results')

mkdirSync(SHOTS, { recursive: true })
const open = designerForTests({ before, after })

const shot = (name) => open.page.screenshot({ path: join(SHOTS, `undo-${name}.png`) })

// Pages, and the first page's label: name and font size.
function state() {
  return open.page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const label = store.state.kaViews[0].components[0]
    return [store.state.kaViews.length, label.customName, label.innerStyle.fontSize]
  })
}

async function pageMenu(index, title) {
  await open.page.click(`[data-test=page-${index}]`, { button: 'right' })
  await open.page.getByRole('listitem').filter({ hasText: title }).click()
}

// Selects all of a field's text and types over it, key by key.
async function typeOver(locator, text) {
  await locator.click()
  await open.page.keyboard.press('Control+A')
  await open.page.keyboard.type(text, { delay: 30 })
}

async function command(tip) {
  await open.page.click('[data-test=mode-project]')
  await open.page.click(`[data-test="${tip}"]`)
}

test('font size, name and a deleted page come back by undo, in reverse order, and go again by redo', async () => {
  await open.page.dragAndDrop('[data-test=palette-KaLabel]', '[data-test=canvas]', { targetPosition: { x: 60, y: 40 } })
  await pageMenu(0, '插入视图')
  await open.page.click('[data-test=page-0]')
  await open.page.locator('[data-test=canvas] [qov]').first().click()

  await open.page.click('[data-test=board-inner]')
  await open.page.click('[data-test=inner-fontSize] button')
  await typeOver(open.page.locator('[data-test=inner-fontSize] input'), '48')
  await typeOver(open.page.locator('[data-test=custom-name] input'), '销售额')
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
  assert.equal(await open.page.locator('[data-test="重做"]').isDisabled(), true)
  await shot('redone')
})
