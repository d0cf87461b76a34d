// Page pictures show the drawn page: thumbnails after opening a project,
// the export's pictures without a fixed wait; the palette keeps its search.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { designerForTests } from './support.js'

const here = dirname(fileURLToPath(import.meta.url))
const SHOTS = resolve(here, '../../test-results')

mkdirSync(SHOTS, { recursive: true })
const open = designerForTests({ before, after })

const answer = (line) => appendFileSync(open.program.answers, `${line}\n`)
const drop = (source, x, y) => open.page.dragAndDrop(source, '[data-test=canvas]', { targetPosition: { x, y } })

async function command(tip) {
  await open.page.click('[data-test=mode-project]')
  await open.page.click(`[data-test="${tip}"]`)
}

async function closeMessage() {
  const box = open.page.locator('[data-test=message]')
  await box.waitFor({ timeout: 20000 })
  const text = (await box.textContent()).trim()
  await open.page.getByRole('button', { name: '确定' }).click()
  return text
}

// Distinct colours of each page's thumbnail: a blank page has one or two.
function thumbnailColours() {
  return open.page.evaluate(async () => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const colours = async (src) => {
      if (!src) return 0
      const img = new Image()
      img.src = src
      await img.decode()
      const c = document.createElement('canvas')
      c.width = img.width
      c.height = img.height
      const g = c.getContext('2d')
      g.drawImage(img, 0, 0)
      const d = g.getImageData(0, 0, c.width, c.height).data
      const seen = new Set()
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2])
      return seen.size
    }
    return Promise.all(store.state.kaViews.map((v) => colours(v.shot)))
  })
}

test('pictures of pages wait until they are drawn', async (t) => {
  await t.test('the chart search stays after a drop', async () => {
    await open.page.getByText('图表组件', { exact: true }).click()
    const search = open.page.getByPlaceholder('通过关键字搜索图表')
    await search.fill('折线')
    await drop('img[alt="基础折线图"]', 300, 60)
    await open.page.waitForTimeout(500)
    assert.equal(await search.inputValue(), '折线')
    assert.equal(await search.isVisible(), true)
  })

  await t.test('after opening a project every thumbnail is a picture of its page', async () => {
    await open.page.click('[data-test=page-0]', { button: 'right' })
    await open.page.getByRole('listitem').filter({ hasText: '插入视图' }).click()
    await drop('img[alt="基础折线图"]', 100, 40)
    await open.page.waitForTimeout(1500)
    answer(join(open.program.dir, 'two.QOVE'))
    await command('保存工程')
    await closeMessage()
    await command('新建工程')
    await open.page.click('[data-test=confirm-yes]')
    answer(join(open.program.dir, 'two.QOVE'))
    await command('打开工程')
    await open.page.click('[data-test=confirm-yes]')
    // Opening pictures every page, also those not shown yet, and shows the first.
    await open.page.waitForFunction(
      () => {
        const { state } = document.querySelector('#app').__vue_app__.config.globalProperties.$store
        return state.kaViews.length === 2 && state.kaCtrlIndex === 0 && state.kaViews.every((v) => v.shot)
      },
      null,
      { timeout: 15000 },
    )
    await open.page.screenshot({ path: join(SHOTS, 'pictures-thumbnails.png') })
    const colours = await thumbnailColours()
    assert.equal(colours.length, 2)
    for (const n of colours) assert.ok(n > 20, `thumbnail colours ${colours}`)
  })

  await t.test('export of the two pages waits for drawing, not 3 s a page', async () => {
    answer(join(open.program.dir, 'two.QOVC'))
    const start = Date.now()
    await command('导出视图')
    assert.doesNotMatch(await closeMessage(), /Error/)
    const seconds = (Date.now() - start) / 1000
    assert.ok(seconds < 6, `export took ${seconds} s`)
  })
})
