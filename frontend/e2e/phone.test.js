// The remote console on a phone (390 × 844): the side panel is a drawer,
// lists use the full width, nothing scrolls sideways.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { bridgePost, startBrowser, startProgram } from './support.js'
import { newPage } from '../src/model/records.js'
import { displayDocument, displayViews } from '../src/model/display.js'
import { writeDocument } from '../src/model/textform/write.js'

const here = dirname(fileURLToPath(import.meta.url))
const SHOTS = resolve(here, '../../test-results')
const WORKBOOK = join(here, 'fixtures/sales.xlsx')

let program
let browser

before(async () => {
  mkdirSync(SHOTS, { recursive: true })
  program = await startProgram()
  browser = await startBrowser()
})

after(async () => {
  await browser?.close()
  await program?.stop()
})

async function call(name, ...args) {
  const r = await bridgePost(program, '/bridge/call', { name, args })
  return r.body.result ?? r.body
}

const noSidewaysScroll = (page) =>
  page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth)

test('login and both console pages fit a phone', async () => {
  // A displayed view code file with the workbook's sheets.
  await call('ImportDataToDB', WORKBOOK, false)
  const path = join(program.dir, 'phone.QOVC')
  const info = JSON.stringify({ width: 1920, height: 1080, scale: 30, passwd: '' })
  const doc = writeDocument(displayDocument(displayViews([newPage()]), ''))
  assert.equal(await call('ReqestExportViewCode', path, doc, info, 'pw'), '导出完成')
  assert.equal((await call('ReqestImportViewCode', path, 'pw')).Error, '')
  await call('SetupAppMode', '/display')
  const started = await call('StartRemoteWeb', '127.0.0.1')
  const base = `http://127.0.0.1:${/(\d+)$/.exec(started)[1]}`
  const password = await call('RequestGetRemotePasswd')

  const page = await browser.newPage({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true })
  await page.goto(`${base}/`)
  await page.screenshot({ path: join(SHOTS, 'phone-login.png') })
  assert.equal(await noSidewaysScroll(page), true)
  await page.fill('#username', 'qov')
  await page.fill('#password', password)
  await page.click('button[type=submit]')
  await page.click('[data-test=console-menu]')
  await page.getByText('更新数据表格').waitFor()
  await page.screenshot({ path: join(SHOTS, 'phone-drawer.png') })

  await page.getByText('更新数据表格').click()
  await page.locator('.v-expansion-panel-title').first().click()
  await page.waitForTimeout(500)
  await page.screenshot({ path: join(SHOTS, 'phone-tables.png') })
  assert.equal(await noSidewaysScroll(page), true)
  const mainWidth = await page.locator('.v-main .v-container').evaluate((el) => el.clientWidth)
  assert.ok(mainWidth >= 370, `the list has ${mainWidth} px`)
  // Titles break between words, not letter by letter: at most two lines.
  const lines = await page
    .locator('.v-expansion-panel-title > div > span')
    .evaluateAll((spans) =>
      spans.map((s) => Math.round(s.getBoundingClientRect().height / parseFloat(getComputedStyle(s).lineHeight))),
    )
  assert.ok(lines.length > 0 && lines.every((n) => n <= 2), `title lines ${lines}`)

  await page.click('[data-test=console-menu]')
  await page.getByText('更新组件数据').click()
  await page.waitForTimeout(500)
  await page.screenshot({ path: join(SHOTS, 'phone-components.png') })
  assert.equal(await noSidewaysScroll(page), true)
})
