// Display mode in Chromium against browser mode: a two-page view code file
// opened with its password, fitted, paged, played, fed by "/ai" pushes and a
// console workbook upload, saved with a new password, and the way back to
// the designer.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, mkdirSync, readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { openDesigner, bridgePost } from './support.js'
import { exportTwoPageView } from './displayView.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, 'fixtures')
const results = resolve(here, '../../test-results')

let program
let browser
let page
let viewPath
let remote
let parts
const shot = (name) => page.screenshot({ path: join(results, `display-${name}.png`) })
const answer = (line) => appendFileSync(program.answers, `${line}\n`)

async function call(name, ...args) {
  const { status, body } = await bridgePost(program, '/bridge/call', { name, args })
  assert.equal(status, 200, JSON.stringify(body))
  return body.result
}

// The display state of the page's store.
const display = () =>
  page.evaluate(() => {
    const d = document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display
    return JSON.parse(JSON.stringify({ ...d, views: d.views.map((v) => ({ id: v.id, components: v.components })) }))
  })
const waitFor = (fn, arg) => page.waitForFunction(fn, arg, { timeout: 15000 })
const shownIndex = () =>
  page.evaluate(() => document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display.index)

async function message() {
  const box = page.locator('[data-test=message]')
  await box.waitFor()
  const text = await box.innerText()
  await page.keyboard.press('Escape')
  await box.waitFor({ state: 'detached' })
  return text
}

async function openView(password) {
  answer(viewPath)
  await page.getByRole('button', { name: '载入视图' }).first().click()
  await page.locator('[data-test=password-dialog]').waitFor()
  await page.fill('[data-test=view-password] input', password)
  await page.click('[data-test=load-view]')
}

before(async () => {
  mkdirSync(results, { recursive: true })
  ;({ program, browser, page } = await openDesigner())
  ;({ parts, path: viewPath } = await exportTwoPageView(call, fixtures, program.dir, 'pw1'))
})

after(async () => {
  if (remote) await call('StopRemoteWeb').catch(() => {})
  await browser?.close()
  await program?.stop()
})

test('a wrong password is refused; the right one shows the first page fitted into its area', async () => {
  // A medium picked in the designer, to be seen again on the way back.
  answer(join(fixtures, 'dot.png'))
  parts.medium = await page.evaluate(() => window.dalvero.App.OpenFileDialog('*.png', 'pview', 'pimage', false))
  assert.doesNotMatch(parts.medium, /Error/)

  await page.getByRole('button', { name: '切换模式' }).click()
  await page.locator('[data-test=display-area]').waitFor()
  assert.match(page.url(), /#\/display$/)

  await openView('bad')
  assert.match(await message(), /^解密失败\(.+\)$/)

  answer(viewPath)
  await page.getByRole('button', { name: '载入视图' }).first().click()
  const dialog = page.locator('[data-test=password-dialog]')
  await dialog.waitFor()
  assert.equal((await page.locator('[data-test=owner-company]').innerText()).trim(), '所属公司：Dalvero Lab')
  assert.equal((await page.locator('[data-test=owner-author]').innerText()).trim(), '所属人员：Ann')
  await shot('password')
  await page.fill('[data-test=view-password] input', 'pw1')
  await page.click('[data-test=load-view]')
  await page.locator(`[qov=qov${parts.pushed.id}]`).waitFor()

  await page.evaluate(() => {
    const area = document.querySelector('[data-test=display-area]')
    Object.assign(area.style, { width: '1000px', height: '1000px' })
  })
  await waitFor(() => document.querySelector('[data-test=display-page]').getBoundingClientRect().width === 1000)
  const box = await page.locator('[data-test=display-page]').boundingBox()
  assert.deepEqual([box.width, box.height], [1000, 562.5])
  const d = await display()
  assert.ok(Math.abs(d.canvas.scale - 52.0833333) < 1e-6, String(d.canvas.scale))
  assert.equal(d.snapshots, 1)
  await page.evaluate(() => document.querySelector('[data-test=display-area]').removeAttribute('style'))
  await shot('opened')
})

test('arrow keys stop at both ends; a left click outside full screen does nothing', async () => {
  await page.keyboard.press('ArrowLeft')
  assert.equal(await shownIndex(), 0)
  await page.keyboard.press('ArrowRight')
  await page.keyboard.press('ArrowDown')
  assert.equal(await shownIndex(), 1)
  await page.click('[data-test=display-page]')
  assert.equal(await shownIndex(), 1)
  await page.keyboard.press('ArrowUp')
  assert.equal(await shownIndex(), 0)
})

test('random play in full screen alternates the two pages; Escape leaves full screen', async () => {
  await page.click('[data-test=play-manual]')
  await page.click('[data-test=play-loop]')
  await page.locator('[data-test=play-random]').waitFor()
  await page.evaluate(() =>
    document.querySelector('#app').__vue_app__.config.globalProperties.$store.dispatch('setPlayInterval', 1),
  )
  await page.getByRole('button', { name: '全屏显示' }).click()
  await page.locator('.ka-fullscreen').waitFor()
  const seen = []
  for (let i = 0; i < 3; i++) {
    const before = await shownIndex()
    await waitFor((b) => {
      const s = document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display
      return s.index !== b
    }, before)
    seen.push(await shownIndex())
  }
  assert.deepEqual(seen, [1, 0, 1])
  await shot('fullscreen')
  await page.keyboard.press('Escape')
  await page.locator('.ka-fullscreen').waitFor({ state: 'detached' })
  const stopped = await shownIndex()
  await page.waitForTimeout(1500)
  assert.equal(await shownIndex(), stopped)
  await page.keyboard.press('ArrowLeft')
})

test('"/ai" pushes reach a remotely updated label only, and never with one character', async () => {
  await page.click('[data-test=remote-toggle]')
  await page.getByText('停止远程服务').waitFor()
  const address = await page.locator('[data-test=remote-address]').innerText()
  remote = { base: `http://${address.trim()}` }
  const token = (await display()).remoteToken
  assert.equal(token, await call('RequestGetRemoteToken'))
  const push = (key, data) =>
    fetch(`${remote.base}/ai`, { method: 'POST', headers: { token }, body: new URLSearchParams({ key, data }) }).then(
      (r) => r.text(),
    )
  const text = (c) => page.locator(`[qov=qov${c.id}]`).innerText()

  assert.equal(await push(parts.fixed.id, '["changed"]'), 'ok')
  assert.equal(await push(parts.pushed.id, '1'), 'ok')
  assert.equal(await push(parts.pushed.id, '["after"]'), 'ok')
  await page.locator(`[qov=qov${parts.pushed.id}]`, { hasText: 'after' }).waitFor()
  assert.equal((await text(parts.fixed)).trim(), 'fixed')
  assert.equal((await display()).snapshots, 2)
  assert.equal(await push(parts.pushed.id, '[broken'), 'ok')
  assert.equal((await text(parts.pushed)).trim(), 'after')
  assert.equal(await page.locator('[data-test=message]').count(), 0)
})

test('a workbook uploaded through the console refreshes the table and the chart', async () => {
  const login = await fetch(`${remote.base}/checklogin`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: 'qov', password: (await display()).remotePasswd }),
  })
  const cookie = login.headers.get('set-cookie').split(';')[0]
  const form = new FormData()
  form.append('type', 'Sheet')
  form.append('key', parts.costs)
  form.append('replace', 'true')
  form.append('File', new Blob([readFileSync(join(fixtures, 'costs_update.xlsx'))]), 'costs_update.xlsx')
  const upload = await fetch(`${remote.base}/qovpost`, { method: 'POST', headers: { cookie }, body: form })
  assert.equal(upload.status, 200, await upload.text())

  await page.locator(`[qov=qov${parts.table.id}]`, { hasText: 'Water' }).waitFor()
  await waitFor((id) => {
    const s = document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display
    const chart = s.views[0].components.find((c) => c.id === id)
    return JSON.stringify(chart.chartStyle.style.series[0].data).includes('Water')
  }, parts.chart.id)
  await page.waitForTimeout(400)
  await shot('pushed')
})

test('the password change checks in order, and a save carries the new password', async () => {
  await page.getByRole('button', { name: '重置密码' }).click()
  await page.locator('[data-test=change-dialog]').waitFor()
  await page.fill('[data-test=new-password] input', 'a')
  await page.fill('[data-test=confirm-password] input', 'b')
  await page.click('[data-test=do-change]')
  assert.equal(await message(), '新密码和确认新密码不一致')
  await page.fill('[data-test=confirm-password] input', 'a')
  await page.click('[data-test=do-change]')
  assert.equal(await message(), '旧密码无效')
  await page.fill('[data-test=old-password] input', 'pw1')
  await page.click('[data-test=do-change]')
  assert.equal(await message(), '请选择确认修改密码才能修改！')
  await page.click('[data-test=confirm-change] input')
  await shot('change-password')
  await page.click('[data-test=do-change]')
  await page.locator('[data-test=change-dialog]').waitFor({ state: 'detached' })

  await page.getByRole('button', { name: '保存视图' }).click()
  assert.equal(await message(), '导出完成')
  await openView('pw1')
  assert.match(await message(), /^解密失败/)
  await openView('a')
  await page.locator(`[qov=qov${parts.pushed.id}]`, { hasText: 'after' }).waitFor()
})

test('"切换模式" returns to the designer, where a picked medium still shows', async () => {
  await page.getByRole('button', { name: '切换模式' }).click()
  await page.locator('[data-test=canvas]').waitFor()
  const status = await page.evaluate(async (name) => (await fetch(`Zelmora123456789${name}`)).status, parts.medium)
  assert.equal(status, 200)
})
