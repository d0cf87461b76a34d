// A view code file given on the command line opens in display mode, straight
// at its password dialog, without a file dialog.
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { bridgePost, startBrowser, startProgram } from './support.js'
import { exportTwoPageView } from './displayView.js'

const fixtures = join(dirname(fileURLToPath(import.meta.url)), 'fixtures')
const keep = mkdtempSync(join(tmpdir(), 'dalvero-launch-'))
let program
let browser

before(async () => {
  const maker = await startProgram()
  const call = async (name, ...args) => (await bridgePost(maker, '/bridge/call', { name, args })).body.result
  const { path } = await exportTwoPageView(call, fixtures, maker.dir, 'pw1')
  copyFileSync(path, join(keep, 'view.QOVC'))
  await maker.stop()
  program = await startProgram([join(keep, 'view.QOVC')])
  browser = await startBrowser()
})

after(async () => {
  await browser?.close()
  await program?.stop()
  rmSync(keep, { recursive: true, force: true })
})

test('a launch file of a view code opens display mode at its password dialog', async () => {
  const page = await browser.newPage()
  await page.goto(program.url)
  await page.getByText('请求输入视图密码').waitFor({ timeout: 20000 })
  assert.match(page.url(), /\/display/)
})
