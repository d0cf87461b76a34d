// The chart editor in Chromium against browser mode: fields dropped on a
// template's entries, axes and visual maps added with their checks, an
// option set through the property tree and undone, KML layers and a GeoJSON
// map from files.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { designerForTests, inStore as inPage, takeMessage } from './support.js'

const here = dirname(fileURLToPath(import.meta.url))
const WORKBOOK = join(here, 'fixtures/sales.xlsx')
const SHOTS = resolve(here, '../../test-results')

const open = designerForTests({ before, after })
before(() => mkdirSync(SHOTS, { recursive: true }))

const answer = (line) => appendFileSync(open.program.answers, `${line}\n`)
const shot = (name) => open.page.screenshot({ path: join(SHOTS, `chart-editor-${name}.png`) })

const inStore = (fn, arg) => inPage(open.page, fn, arg)

// The selected chart's stored option and its lists.
const selectedChart = () => inStore((s) => JSON.parse(JSON.stringify(s.getters.selected.chartStyle)))

const message = () => takeMessage(open.page)

async function until(read, check, what) {
  for (const end = Date.now() + 10000; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    if (check(await read())) return
  }
  assert.fail(`timed out waiting for ${what}: ${JSON.stringify(await read())}`)
}

// A template dropped on the canvas, selected, with its editor open; on an
// empty new project unless the project's sheets are wanted.
async function placeChart(name, { fresh = true } = {}) {
  if (fresh) {
    // A new project asks first (to discard changes or to confirm).
    const made = inStore((s) => s.dispatch('newProject'))
    await open.page.click('[data-test=confirm-yes]')
    await made
  }
  const template = open.page.locator(`img[alt="${name}"]`)
  // The palette keeps its sections open once opened.
  if (!(await template.isVisible())) await open.page.getByText('图表组件', { exact: true }).click()
  await open.page.dragAndDrop(`img[alt="${name}"]`, '[data-test=canvas]', { targetPosition: { x: 60, y: 60 } })
  await open.page.click('[data-test=board-inner]')
  await open.page.locator('[data-test=chart-editor]').waitFor()
  return inStore((s) => s.getters.selected.id)
}

const entry = (name) => open.page.locator(`[data-test="chart-entry-${name}"]`)
const fieldHandle = (name) => open.page.locator('.data-panel .v-list-item', { hasText: name }).locator('.drag')

async function addFrom(block, key) {
  await open.page.click(`[data-test=chart-add-${block}]`)
  await open.page.click(`[data-test=chart-menu-${key}]`)
}

test('a bar chart bound to a sheet, extended and edited through the property tree', async (t) => {
  await t.test('fields dropped on the series and the x axis draw the sheet', async () => {
    answer(WORKBOOK)
    await open.page.click('[data-test=import]')
    assert.equal(await message(), '导入成功')
    const items = open.page.locator('.data-panel .v-list-item-title')
    await items.first().waitFor()
    // The workbook's two sheets are imports of their own; the fields of Sales are wanted.
    for (const i of [0, 1]) {
      await items.nth(i).click()
      const sheet = items.filter({ hasText: /^(Sales|Staff)$/ })
      await sheet.waitFor()
      if ((await sheet.textContent()) === 'Sales') {
        await sheet.click()
        break
      }
      await open.page.getByRole('button', { name: '回到列表' }).click()
      await items
        .filter({ hasText: /^sales$/ })
        .nth(1)
        .waitFor()
    }
    await fieldHandle('Amount').waitFor()
    await placeChart('基础柱状图', { fresh: false })
    await entry('柱状图0').waitFor()
    await fieldHandle('Amount').dragTo(entry('柱状图0'))
    await fieldHandle('Month').dragTo(entry('横坐标抽0'))
    await until(selectedChart, (c) => c.style.series[0].data?.length === 3, 'the series data')
    const chart = await selectedChart()
    assert.deepEqual(chart.style.series[0].data, [120, 95, 143])
    assert.deepEqual(chart.style.xAxis[0].data, ['Jan', 'Feb', 'Mar'])
    assert.equal(chart.style.xAxis[0].name, 'Month')
    assert.deepEqual(Object.keys(chart.chartCoorList), ['xAxis[0].data'])
    await shot('bound')
  })

  await t.test('a second x axis takes a field; a third is refused', async () => {
    await addFrom('Coor', 'xAxis')
    await fieldHandle('Month').dragTo(entry('横坐标抽1'))
    await until(selectedChart, (c) => c.style.xAxis[1]?.data?.length === 3, 'the second axis data')
    const chart = await selectedChart()
    assert.equal(chart.style.xAxis[1].name, 'Month')
    assert.deepEqual(
      chart.coorNameList.filter((e) => e.key === 'xAxis').map((e) => [e.name, e.count]),
      [
        ['横坐标抽0', 2],
        ['横坐标抽1', 2],
      ],
    )
    await addFrom('Coor', 'xAxis')
    assert.equal(await message(), '该类坐标抽最多只能添加2个')
  })

  await t.test('a piecewise map after a continuous one is a conflict', async () => {
    await addFrom('Other', 'continuous')
    await entry('连续映射').waitFor()
    await addFrom('Other', 'piecewise')
    assert.equal(await message(), '该属性类型与已存在的属性类型存在冲突')
    assert.deepEqual((await selectedChart()).style.visualMap, [{ type: 'continuous' }])
  })

  await t.test('the x axis labels turn by 45 degrees, and undo turns them back', async () => {
    await entry('横坐标抽0').click()
    const chips = open.page.locator('[data-test=chart-path] .v-chip')
    await until(
      () => chips.allTextContents(),
      (t) => t.join('/') === 'QOV/xAxis[0]',
      'the path bar',
    )
    await open.page.click('[data-test=chart-prop-axisLabel] .v-expansion-panel-title')
    await open.page.locator('[data-test=chart-prop-axisLabel]').getByRole('button', { name: '进入配置' }).click()
    await until(
      () => chips.allTextContents(),
      (t) => t.join('/') === 'QOV/xAxis[0]/axisLabel',
      'the path bar',
    )
    await open.page.click('[data-test=chart-prop-rotate] .v-expansion-panel-title')
    const field = open.page.locator('[data-test=chart-prop-rotate] input')
    // The field shows the drawn value, the library's default.
    assert.equal(await field.inputValue(), '0')
    await field.fill('45')
    await until(selectedChart, (c) => c.style.xAxis[0].axisLabel?.rotate === 45, 'the stored rotation')
    await open.page.waitForTimeout(800)
    await shot('rotated')

    await inStore((s) => s.dispatch('undo'))
    assert.equal((await selectedChart()).style.xAxis[0].axisLabel, undefined)
    // Reopened, the row reads the drawn chart again.
    await open.page.click('[data-test=chart-prop-rotate] .v-expansion-panel-title')
    await open.page.click('[data-test=chart-prop-rotate] .v-expansion-panel-title')
    await until(
      () => field.inputValue(),
      (v) => v === '0',
      'the drawn rotation undone',
    )
    await open.page.waitForTimeout(800)
    await shot('undone')
    await open.page.locator('[data-test=chart-path] .v-chip').first().click()
    await entry('柱状图0').waitFor()
  })

  await t.test('saved and opened again, the chart keeps its bindings and options and draws the sheet', async () => {
    await inStore((s) => s.dispatch('redo'))
    const before = await selectedChart()
    const id = await inStore((s) => s.getters.selected.id)
    const file = join(open.program.dir, 'chart.QOVE')
    answer(file)
    await open.page.click('[data-test=mode-project]')
    await open.page.click('[data-test="保存工程"]')
    assert.doesNotMatch(await message(), /Error/)
    await placeChart('基础折线图')
    answer(file)
    await open.page.click('[data-test=mode-project]')
    await open.page.click('[data-test="打开工程"]')
    await open.page.click('[data-test=confirm-yes]')
    const reopened = () =>
      inStore(
        (s, id) => JSON.parse(JSON.stringify(s.getters.page.components.find((c) => c.id === id)?.chartStyle ?? null)),
        id,
      )
    await until(reopened, (c) => c?.style.xAxis[0].axisLabel?.rotate === 45, 'the reopened chart')
    const chart = await reopened()
    assert.deepEqual(chart.chartSeriesList, before.chartSeriesList)
    assert.deepEqual(chart.chartCoorList, before.chartCoorList)
    assert.deepEqual(chart.style.series[0].data, [120, 95, 143])
    assert.deepEqual(chart.style.xAxis[1].data, ['Jan', 'Feb', 'Mar'])
  })
})

test('KML layers on a Baidu map chart and a GeoJSON file as a chart’s map', async (t) => {
  await t.test('a polygon, a line and a point become three series on the Baidu map', async () => {
    await placeChart('地图散点')
    const kml = join(open.program.dir, 'layers.kml')
    writeFileSync(
      kml,
      `<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
  <Placemark><name>区</name><Polygon><outerBoundaryIs><LinearRing><coordinates>116.40,39.90,0 116.50,39.90,0 116.50,39.95,0 116.40,39.90,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>
  <Placemark><name>路</name><LineString><coordinates>116.40,39.90,0 116.45,39.93,0</coordinates></LineString></Placemark>
  <Placemark><name>站</name><Point><coordinates>116.42,39.91,0</coordinates></Point></Placemark>
</Document></kml>`,
    )
    const before = (await selectedChart()).style.series.length
    answer(kml)
    await open.page.locator('[data-test=chart-kml] .pick').click()
    await until(selectedChart, (c) => c.style.series.length === before + 3, 'three more series')
    const chart = await selectedChart()
    const added = chart.style.series.slice(before)
    assert.deepEqual(
      added.map((s) => [s.type, s.coordinateSystem]),
      [
        ['custom', 'bmap'],
        ['lines', 'bmap'],
        ['scatter', 'bmap'],
      ],
    )
    assert.equal(added[2].data[0][2], '站')
    assert.deepEqual(
      chart.dataNameList.slice(before).map((e) => e.name),
      ['自定义图层3', '路径图4', '散点图5'],
    )
    await entry('散点图5').waitFor()
    await shot('kml')
  })

  await t.test('a GeoJSON file becomes the map of a GeoJSON heat map', async () => {
    const id = await placeChart('GEOJSON热力图')
    const geojson = join(open.program.dir, 'square.json')
    writeFileSync(
      geojson,
      JSON.stringify({
        type: 'FeatureCollection',
        features: [
          {
            type: 'Feature',
            properties: { name: '方块' },
            geometry: {
              type: 'Polygon',
              coordinates: [
                [
                  [0, 0],
                  [1, 0],
                  [1, 1],
                  [0, 1],
                  [0, 0],
                ],
              ],
            },
          },
        ],
      }),
    )
    answer(geojson)
    await open.page.locator('[data-test=chart-geojson] .pick').click()
    await until(selectedChart, (c) => c.style.series[0].map === id, 'the chart’s own map')
    await open.page.waitForTimeout(800)
    await shot('geojson')
  })
})
