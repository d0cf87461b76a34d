// Work is never lost without a question: a new project has no path, the
// unsaved mark, page delete, quitting, and no reload by key or menu.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, existsSync, mkdirSync, readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { designerForTests } from './support.js'

const here = dirname(fileURLToPath(import.meta.url))
const SHOTS = resolve(here, '../../test-results')

mkdirSync(SHOTS, { recursive: true })
const open = designerForTests({ before, after })

const answer = (line) => appendFileSync(open.program.answers, `${line}\n`)
const shot = (name) => open.page.screenshot({ path: join(SHOTS, `lostwork-${name}.png`) })
const dropLabel = (y = 40) =>
  open.page.dragAndDrop('[data-test=palette-KaLabel]', '[data-test=canvas]', { targetPosition: { x: 60, y } })
const pageCount = () => open.page.locator('[data-test^=page-]').count()
const labelCount = () => open.page.locator('[data-test=canvas] [qov]').count()

async function command(tip) {
  await open.page.click('[data-test=mode-project]')
  await open.page.click(`[data-test="${tip}"]`)
}

async function closeMessage() {
  await open.page.locator('[data-test=message]').waitFor()
  await open.page.getByRole('button', { name: '确定' }).click()
  await open.page.locator('[data-test=message]').waitFor({ state: 'hidden' })
}

async function pageMenu(index, title) {
  await open.page.click(`[data-test=page-${index}]`, { button: 'right' })
  await open.page.getByRole('listitem').filter({ hasText: title }).click()
}

test('a design is never lost without a question', async (t) => {
  const first = join(open.program.dir, 'first.QOVE')

  await t.test('the unsaved mark follows edits and saves', async () => {
    assert.equal((await open.page.textContent('[data-test=file-name]')).trim(), '未命名工程')
    await dropLabel()
    await open.page.waitForFunction(() => document.title.startsWith('* 未命名工程'))
    answer(first)
    await command('保存工程')
    await closeMessage()
    assert.equal((await open.page.textContent('[data-test=file-name]')).trim(), 'first.QOVE')
    assert.equal(await open.page.title(), 'first.QOVE - Dalvero')
  })

  await t.test('"新建工程" forgets the path: "保存工程" asks and the old file stays as it was', async () => {
    const before = readFileSync(first)
    await command('新建工程')
    await open.page.click('[data-test=confirm-yes]')
    await open.page.waitForFunction(() => document.querySelectorAll('[data-test=canvas] [qov]').length === 0)
    await dropLabel()
    await dropLabel(120)
    assert.equal((await open.page.textContent('[data-test=file-name]')).trim(), '* 未命名工程')
    await shot('unsaved')
    const second = join(open.program.dir, 'second.QOVE')
    answer(second)
    await command('保存工程')
    await closeMessage()
    assert.ok(existsSync(second))
    assert.deepEqual(readFileSync(first), before)
  })

  await t.test('with unsaved changes "打开工程" offers save, discard and cancel', async () => {
    await dropLabel(200)
    await command('打开工程')
    const buttons = open.page.locator('.v-dialog .v-card-actions .v-btn')
    assert.deepEqual(
      (await buttons.allTextContents()).map((s) => s.trim()),
      ['保存', '不保存', '取消'],
    )
    await shot('settle')
    await open.page.click('[data-test=confirm-no]')
    assert.equal(await labelCount(), 3)
  })

  await t.test('deleting a page with components asks and is undone', async () => {
    await pageMenu(0, '插入视图')
    assert.equal(await pageCount(), 2)
    await pageMenu(0, '删除视图')
    await open.page.getByText('该视图有 3 个组件，确定要删除吗？').waitFor()
    await open.page.click('[data-test=confirm-no]')
    assert.equal(await pageCount(), 2)
    await pageMenu(0, '删除视图')
    await open.page.click('[data-test=confirm-yes]')
    assert.equal(await pageCount(), 1)
    await command('撤销')
    assert.equal(await pageCount(), 2)
    await open.page.click('[data-test=page-0]')
    assert.equal(await labelCount(), 3)
  })

  await t.test('no key reloads the page and only fields get a context menu', async () => {
    await open.page.evaluate(() => (window.__notReloaded = true))
    for (const key of ['F5', 'Control+r', 'Control+Shift+R']) await open.page.keyboard.press(key)
    await open.page.waitForTimeout(300)
    assert.equal(await open.page.evaluate(() => window.__notReloaded), true)
    const menuShown = (selector) =>
      open.page.evaluate((s) => {
        const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true })
        return document.querySelector(s).dispatchEvent(e)
      }, selector)
    assert.equal(await menuShown('[data-test=canvas]'), false)
    assert.equal(await menuShown('[data-test=designer]'), false)
    assert.equal(await menuShown('input'), true)
  })

  await t.test('"退出程序" with changes asks first; "不保存" ends the program without another question', async () => {
    const quit = async () => {
      await open.page.click('header .v-btn >> nth=0')
      await open.page.getByRole('listitem').filter({ hasText: '退出程序' }).click()
    }
    await quit()
    await open.page.click('[data-test=confirm-no]')
    const alive = () =>
      fetch(`http://127.0.0.1:${open.program.port}/`).then(
        () => true,
        () => false,
      )
    assert.equal(await alive(), true)
    await quit()
    await open.page.click('[data-test=confirm-yes]')
    for (const end = Date.now() + 5000; (await alive()) && Date.now() < end;) await open.page.waitForTimeout(100)
    assert.equal(await alive(), false)
  })
})
