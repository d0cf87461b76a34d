// The designer's main road in Chromium against browser mode: import a
// workbook, bind its fields, save and reopen the project, export a view code
// file and read it back. Native dialogs are answered from the answers file.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { openDesigner, bridgePost, inStore as inPage, takeMessage } from './support.js'
import { readDocument } from '../src/model/textform/read.js'

const here = dirname(fileURLToPath(import.meta.url))
const WORKBOOK = join(here, 'fixtures/sales.xlsx')
const SHOTS = resolve(here, '../../test-results')
const HOSTILE = 'function (p) { return [].constructor.constructor("return top")() }'
const PERCENT = 'function (p) { return p.value + "%" }'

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

// The chart's picture has stopped changing (its animation is over).
async function chartSettled(id) {
  await page.waitForFunction(
    (id) => {
      const canvas = document.querySelector(`[qov="qov${id}"] canvas`)
      const now = canvas?.toDataURL()
      const same = now && now === window.__lastChartPicture
      window.__lastChartPicture = now
      return same
    },
    id,
    { polling: 300 },
  )
}

const answer = (line) => appendFileSync(program.answers, `${line}\n`)
const shot = (name) => page.screenshot({ path: join(SHOTS, `designer-${name}.png`) })

// The current page's components, plain, with the history flags.
function doc() {
  return page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const { components } = store.getters.page
    return JSON.parse(JSON.stringify({ components, canUndo: store.getters.canUndo, path: store.state.kaFilePath }))
  })
}

const inStore = (fn, arg) => inPage(page, fn, arg)

async function command(tip) {
  await page.click('[data-test=mode-project]')
  await page.click(`[data-test="${tip}"]`)
}

// The message dialog's text, after which it is closed.
const message = () => takeMessage(page)

const frameOf = (id) => page.locator(`[qov="qov${id}"]`)
const byType = (d, type) => d.components.find((c) => c.component === type)
const fieldHandle = (name) => page.locator('.data-panel .v-list-item', { hasText: name }).locator('.drag')

// Waits until the table's cells, row by row, are the given ones.
async function tableShows(id, rows) {
  const cells = () =>
    frameOf(id)
      .locator('tbody tr')
      .evaluateAll((trs) => trs.map((r) => [...r.querySelectorAll('td')].map((td) => td.textContent.trim())))
  const want = JSON.stringify(rows)
  for (const end = Date.now() + 10000; JSON.stringify(await cells()) !== want && Date.now() < end;) {
    await new Promise((r) => setTimeout(r, 100))
  }
  assert.deepEqual(await cells(), rows)
}

const chartData = (id) =>
  inStore(
    (s, id) =>
      JSON.parse(JSON.stringify(s.getters.page.components.find((c) => c.id === id).chartStyle.style.series[0].data)),
    id,
  )

const SALES = [
  ['Jan', '120'],
  ['Feb', '95'],
  ['Mar', '143'],
]

test('import, bind, save and reopen, export and read back', async (t) => {
  let sheetKey
  let ids

  await t.test('"导入数据" lists the workbook once per sheet, its sheets and the sheet’s fields', async () => {
    answer(WORKBOOK)
    await page.click('[data-test=import]')
    assert.equal(await message(), '导入成功')
    const items = page.locator('.data-panel .v-list-item-title')
    await items.nth(1).waitFor()
    // Every sheet is an import of its own under the workbook's name.
    assert.deepEqual(await items.allTextContents(), ['sales', 'sales'])
    const sheets = []
    for (const i of [0, 1]) {
      await items.nth(i).click()
      await items.filter({ hasText: /^(Sales|Staff)$/ }).waitFor()
      sheets.push(await items.allTextContents())
      await page.getByRole('button', { name: '回到列表' }).click()
      await items
        .filter({ hasText: /^sales$/ })
        .nth(1)
        .waitFor()
    }
    assert.deepEqual(sheets.flat().sort(), ['Sales', 'Staff'])
    await items.nth(sheets.findIndex((s) => s[0] === 'Sales')).click()
    await items.filter({ hasText: 'Sales' }).click()
    await fieldHandle('Amount').waitFor()
    assert.deepEqual(await items.allTextContents(), ['Amount REAL', 'Month TEXT'])
  })

  await t.test('a label, a table, an icon and a chart template dropped on the canvas', async () => {
    const drop = (source, x, y) => page.dragAndDrop(source, '[data-test=canvas]', { targetPosition: { x, y } })
    await drop('[data-test=palette-KaLabel]', 10, 10)
    await drop('[data-test=palette-KaData]', 10, 150)
    await page.getByText('矢量图标', { exact: true }).click()
    // The icon set is a large chunk of its own, loaded on first opening.
    await page.locator('.icon-chip').first().waitFor()
    await drop('.icon-chip >> nth=0', 180, 10)
    await page.getByText('图表组件', { exact: true }).click()
    await drop('img[alt="基础折线图"]', 300, 10)
    const d = await doc()
    assert.deepEqual(
      d.components.map((c) => c.component),
      ['KaLabel', 'KaData', 'KaSVGIcon', 'KaChart'],
    )
    ids = Object.fromEntries(d.components.map((c) => [c.component, c.id]))
  })

  await t.test('fields dragged onto the label, the table and the icon show the sheet’s values', async () => {
    await page.dragAndDrop('.data-panel .v-list-item:has-text("Amount") .drag', `[qov="qov${ids.KaLabel}"]`)
    await page.waitForFunction(
      (id) => document.querySelector(`[qov="qov${id}"]`).textContent.trim() === '120',
      ids.KaLabel,
    )
    await page.dragAndDrop('.data-panel .v-list-item:has-text("Month") .drag', `[qov="qov${ids.KaData}"]`)
    await page.dragAndDrop('.data-panel .v-list-item:has-text("Amount") .drag', `[qov="qov${ids.KaData}"]`)
    await tableShows(ids.KaData, SALES)
    await page.dragAndDrop('.data-panel .v-list-item:has-text("Amount") .drag', `[qov="qov${ids.KaSVGIcon}"]`)
    const d = await doc()
    sheetKey = byType(d, 'KaLabel').innerStyle.list[0].sheetkey
    assert.equal(byType(d, 'KaSVGIcon').innerStyle.list[0].sheetkey, sheetKey)
    assert.deepEqual(
      byType(d, 'KaData').innerStyle.list.map((b) => b.sheetkey),
      [sheetKey, sheetKey],
    )
  })

  await t.test('a field bound to the chart’s series fills its data', async () => {
    // The chart editor's drop: the binding goes in, then the charts refresh.
    const field = (await doc()).components.find((c) => c.component === 'KaLabel').innerStyle.list[0].fieldkey
    await inStore(
      (s, { id, sheetkey, fieldkey }) => {
        const c = s.getters.page.components.find((x) => x.id === id)
        c.chartStyle.chartSeriesList = [{ sheetkey, fieldkey: [fieldkey] }]
        return window.dalvero.runtime.EventsEmit('UIEmitSheetData')
      },
      { id: ids.KaChart, sheetkey: sheetKey, fieldkey: field },
    )
    await page.waitForFunction((id) => {
      const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
      return store.getters.page.components.find((c) => c.id === id).chartStyle.style.series[0].data.length === 3
    }, ids.KaChart)
    assert.deepEqual(await chartData(ids.KaChart), [120, 95, 143])
    await chartSettled(ids.KaChart)
    await shot('bound')
  })

  let saved
  await t.test('"保存工程" writes the file and leaves undo off until the page changed twice', async () => {
    answer(join(program.dir, 'sales.QOVE'))
    await command('保存工程')
    assert.doesNotMatch(await message(), /Error/)
    saved = await doc()
    assert.equal(saved.path, join(program.dir, 'sales.QOVE'))
    const undo = page.locator('[data-test="撤销"]')
    assert.equal(await undo.isDisabled(), true)
    const box = await frameOf(ids.KaLabel).boundingBox()
    for (const [n, enabled] of [
      [1, false],
      [2, true],
    ]) {
      await page.mouse.move(box.x + 20, box.y + 10)
      await page.mouse.down()
      await page.mouse.move(box.x + 20 + 10 * n, box.y + 10, { steps: 4 })
      await page.mouse.up()
      await page.click('[data-test=mode-project]')
      assert.equal(await undo.isDisabled(), !enabled, `after change ${n}`)
    }
  })

  await t.test('"新建工程" empties the page and "打开工程" brings components, bindings and values back', async () => {
    await command('新建工程')
    await page.click('[data-test=confirm-yes]')
    await page.waitForFunction(() => document.querySelectorAll('[data-test=canvas] [qov]').length === 0)
    assert.equal((await doc()).components.length, 0)

    answer(join(program.dir, 'sales.QOVE'))
    await command('打开工程')
    await page.click('[data-test=confirm-yes]')
    await page.waitForFunction(
      (id) => document.querySelector(`[qov="qov${id}"]`)?.textContent.trim() === '120',
      ids.KaLabel,
    )
    const d = await doc()
    const strip = (c) => ({
      id: c.id,
      component: c.component,
      style: c.style,
      list: c.innerStyle?.list,
      series: c.chartStyle?.chartSeriesList,
    })
    assert.deepEqual(d.components.map(strip), saved.components.map(strip))
    await tableShows(ids.KaData, SALES)
    assert.deepEqual(await chartData(ids.KaChart), [120, 95, 143])
    await chartSettled(ids.KaChart)
    await shot('reopened')
  })

  const codePath = () => join(program.dir, 'sales.QOVC')
  await t.test('"导出视图" with a password; the reader gets the document back only with it', async () => {
    await inStore(
      (s, { id, hostile, percent }) => {
        const option = s.getters.page.components.find((x) => x.id === id).chartStyle.style
        option.tooltip = { formatter: new Function(`return ${hostile}`)() }
        option.series[0].label = { show: true, formatter: new Function(`return ${percent}`)() }
        s.commit('setSelection', [])
      },
      { id: ids.KaChart, hostile: HOSTILE, percent: PERCENT },
    )
    await page.getByLabel('视图密码').fill('pa55word')
    answer(codePath())
    await command('导出视图')
    assert.doesNotMatch(await message(), /Error/)

    const call = (password) =>
      bridgePost(program, '/bridge/call', { name: 'ReqestImportViewCode', args: [codePath(), password] })
    const wrong = await call('not-it')
    assert.match(JSON.stringify(wrong.body), /Error/)
    const right = await call('pa55word')
    assert.equal(right.status, 200)
    const result = right.body.result ?? right.body
    assert.equal(result.Error, '')
    const view = readDocument(result.ObjData)
    const comps = view.views[0].components
    assert.deepEqual(
      comps.map((c) => c.id),
      Object.values(ids),
    )
    assert.ok(comps.every((c) => c.style.displayMode === true))
    const chart = comps.find((c) => c.component === 'KaChart').chartStyle
    assert.deepEqual(chart.style.series[0].data, [120, 95, 143])
    assert.equal(JSON.parse(result.DocInfo).passwd, '')

    // Formatters: the hostile one stays text, the plain one is compiled.
    assert.equal(chart.style.tooltip.formatter, HOSTILE)
    const format = chart.style.series[0].label.formatter
    assert.equal(typeof format, 'function')
    assert.equal(format({ value: 143 }), '143%')
  })

  await t.test('the page’s own reader, reopening the project, treats the two formatters alike', async () => {
    await command('保存工程')
    assert.doesNotMatch(await message(), /Error/)
    await command('新建工程')
    await page.click('[data-test=confirm-yes]')
    await page.waitForFunction(() => document.querySelectorAll('[data-test=canvas] [qov]').length === 0)
    answer(join(program.dir, 'sales.QOVE'))
    await command('打开工程')
    await page.click('[data-test=confirm-yes]')
    await frameOf(ids.KaChart).waitFor()
    const seen = await inStore((s, id) => {
      const option = s.getters.page.components.find((x) => x.id === id).chartStyle.style
      const format = option.series[0].label.formatter
      return { tooltip: option.tooltip.formatter, label: typeof format === 'function' ? format({ value: 95 }) : format }
    }, ids.KaChart)
    assert.deepEqual(seen, { tooltip: HOSTILE, label: '95%' })
  })
})
