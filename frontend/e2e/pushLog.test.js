// The push log in Chromium: a mistaken console upload (a replace where an
// append was meant) is listed in the console's update log and rolled back
// from it in one action; the screen follows.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { openDesigner, bridgePost } from './support.js'
import { exportTwoPageView, openInDisplay } from './displayView.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, 'fixtures')
const results = resolve(here, '../../test-results')

let program
let browser
let page
let consolePage
let parts

async function call(name, ...args) {
  const { status, body } = await bridgePost(program, '/bridge/call', { name, args })
  assert.equal(status, 200, JSON.stringify(body))
  return body.result
}

// The console answers with alerts and asks with confirms; each is taken once.
const nextDialog = () =>
  new Promise((resolveDialog) =>
    consolePage.once('dialog', (dialog) => {
      resolveDialog({ type: dialog.type(), message: dialog.message() })
      dialog.accept()
    }),
  )
const costsOnScreen = () => page.locator(`[qov=qov${parts.table.id}]`)

before(async () => {
  mkdirSync(results, { recursive: true })
  ;({ program, browser, page } = await openDesigner())
  let path
  ;({ parts, path } = await exportTwoPageView(call, fixtures, program.dir, 'pw'))
  await page.getByRole('button', { name: '切换模式' }).click()
  await openInDisplay(page, program, path, 'pw')
  await costsOnScreen().filter({ hasText: 'Power' }).waitFor()

  await page.click('[data-test=remote-toggle]')
  await page.getByText('停止远程服务').waitFor()
  const base = `http://${(await page.locator('[data-test=remote-address]').innerText()).trim()}`
  consolePage = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  await consolePage.goto(`${base}/`)
  await consolePage.fill('#username', 'qov')
  await consolePage.fill('#password', await call('RequestGetRemotePasswd'))
  await consolePage.click('button[type=submit]')
  await consolePage.waitForURL(`${base}/QOV/templates/static/`)
})

after(async () => {
  await call('StopRemoteWeb').catch(() => {})
  await browser?.close()
  await program?.stop()
})

test('a mistaken console upload is rolled back from the update log and the screen follows', async () => {
  await consolePage.getByRole('button', { name: '更新数据表格' }).click()
  for (const title of await consolePage.locator('.v-expansion-panel-title').all()) await title.click()
  const costsRow = consolePage.locator('.v-row', { hasText: parts.costs })
  const chooser = consolePage.waitForEvent('filechooser')
  await costsRow.getByRole('button', { name: '覆盖更新' }).click()
  let dialog = nextDialog()
  await (await chooser).setFiles(join(fixtures, 'costs_update.xlsx'))
  assert.equal((await dialog).message, 'ok')
  await costsOnScreen().filter({ hasText: 'Water' }).waitFor()
  assert.doesNotMatch(await costsOnScreen().innerText(), /Rent/)

  await consolePage.getByRole('button', { name: '更新记录' }).click()
  const rows = consolePage.locator('[data-test=push-log] tbody tr')
  await rows.first().waitFor()
  assert.equal(await rows.count(), 1)
  const entry = (await rows.first().innerText()).replace(/\s+/g, ' ')
  assert.match(entry, /Costs four_sheets 控制台 qov 127\.0\.0\.1 覆盖 2 → 1/)
  await consolePage.screenshot({ path: join(results, 'push-log-console.png'), fullPage: true })

  dialog = nextDialog()
  const restore = rows.first().getByRole('button', { name: '恢复到此前' }).click()
  const asked = await dialog
  assert.equal(asked.type, 'confirm')
  assert.match(asked.message, /^把工作表“Costs”恢复到 .+ 这次更新之前的数据？$/)
  dialog = nextDialog()
  await restore
  assert.deepEqual(await dialog, { type: 'alert', message: 'ok' })

  await costsOnScreen().filter({ hasText: 'Rent' }).waitFor()
  assert.doesNotMatch(await costsOnScreen().innerText(), /Water/)
  assert.deepEqual((await call('QueryBySheetAndField', parts.costs, ['Item', 'Cost'], true)).data, [
    ['Rent', 300],
    ['Power', 45.25],
  ])
  // The restore is an update of its own, listed first and undoable in turn.
  await rows.nth(1).waitFor()
  assert.match((await rows.first().innerText()).replace(/\s+/g, ' '), /控制台 qov 127\.0\.0\.1（恢复） 覆盖 1 → 2/)
  await page.screenshot({ path: join(results, 'push-log-screen.png') })
  await consolePage.screenshot({ path: join(results, 'push-log-restored.png'), fullPage: true })
})
