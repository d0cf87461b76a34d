// A two-page view code file for display mode tests and benchmarks: page one
// holds a remotely updated label, a label that is not, and a table and a bar
// chart bound to the Costs sheet; page two one label on another colour.
import assert from 'node:assert/strict'
import { appendFileSync } from 'node:fs'
import { join } from 'node:path'
import { createComponent } from '../src/model/types.js'
import { newPage } from '../src/model/records.js'
import { displayDocument, displayViews } from '../src/model/display.js'
import { writeDocument } from '../src/model/textform/write.js'

// call(name, ...args) answers a bridge call; tune(parts, pages), when given,
// changes the pages before they are written. Returns the parts and the path.
export async function exportTwoPageView(call, fixtures, dir, password, tune = null) {
  assert.equal(
    await call('ImportDataToDB', join(fixtures, 'four_sheets.xlsx'), false),
    'Error:Blank 没有检测到可用标头',
  )
  const parts = {}
  const imports = await call('GetVOLUME', '')
  for (const priKey of Object.keys(imports).filter((k) => k !== 'Error')) {
    const { Error: _, ...sheet } = await call('GetVOLUME', priKey)
    const [secKey, name] = Object.entries(sheet)[0]
    if (name === 'Costs') parts.costs = secKey
  }

  const first = newPage()
  const second = newPage()
  const label = (text, styleFlag, left) => {
    const c = createComponent('KaLabel')
    Object.assign(c.innerStyle, { text, styleFlag })
    Object.assign(c.style, { left, top: 20 })
    return c
  }
  parts.pushed = label('before', true, 20)
  parts.fixed = label('fixed', false, 150)
  parts.table = createComponent('KaData')
  parts.table.innerStyle.list = ['Item', 'Cost'].map((fieldkey) => ({ sheetkey: parts.costs, fieldkey }))
  Object.assign(parts.table.style, { left: 20, top: 80, width: 200, height: 120 })
  parts.chart = createComponent('KaChart', {
    // No animation: a drawing is finished when the new data is on screen.
    chartOption: { animation: false, xAxis: { type: 'category' }, yAxis: {}, series: [{ type: 'bar', data: [] }] },
  })
  parts.chart.chartStyle.chartSeriesList = [{ sheetkey: parts.costs, fieldkey: ['Item', 'Cost'] }]
  Object.assign(parts.chart.style, { left: 300, top: 80, width: 250, height: 200 })
  first.components.push(parts.pushed, parts.fixed, parts.table, parts.chart)
  second.components.push(label('second page', false, 20))
  second.background_color = '#204060'
  tune?.(parts, [first, second])

  const path = join(dir, 'two.QOVC')
  const info = JSON.stringify({
    width: 1920,
    height: 1080,
    scale: 30,
    author: 'Ann',
    company: 'Dalvero Lab',
    email: 'ann@example.org',
    passwd: '',
  })
  const objText = writeDocument(displayDocument(displayViews([first, second]), ''))
  assert.equal(await call('ReqestExportViewCode', path, objText, info, password), '导出完成')
  return { parts, path }
}

// Opens the view code file at `path` in the display mode of `page` (showing
// `program`), answering its file dialog; resolves once the password was sent.
export async function openInDisplay(page, program, path, password) {
  appendFileSync(program.answers, `${path}\n`)
  await page.getByRole('button', { name: '载入视图' }).first().click()
  await page.fill('[data-test=view-password] input', password)
  await page.click('[data-test=load-view]')
}
