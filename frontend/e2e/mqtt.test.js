// One push, many screens: two display-mode instances subscribe to one real
// mosquitto broker. The subscription is set in the first one's remote
// panel and saved with the view; the second gets it by opening the file.
// A message updates both; the broker stopped and started again is found
// again without a reload, and the screens keep showing meanwhile.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { openDesigner, bridgePost, startProgram } from './support.js'
import { exportTwoPageView, openInDisplay } from './displayView.js'
import { makeBroker, publish } from './mqttBroker.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, 'fixtures')
const results = resolve(here, '../../test-results')

let broker
let first // { program, browser, page }
let second // { program, page }
let parts
let viewPath

const call = async (program, name, ...args) => {
  const { status, body } = await bridgePost(program, '/bridge/call', { name, args })
  assert.equal(status, 200, JSON.stringify(body))
  return body.result
}
const screens = () => [first, second]
const label = (screen) => screen.page.locator(`[qov=qov${parts.pushed.id}]`)
const table = (screen) => screen.page.locator(`[qov=qov${parts.table.id}]`)
const chip = (screen, state) => screen.page.locator(`[data-test=mqtt-${state}]`)

async function openView(screen) {
  await openInDisplay(screen.page, screen.program, viewPath, 'pw')
  await label(screen).waitFor()
}

before(async () => {
  mkdirSync(results, { recursive: true })
  broker = await makeBroker()
  await broker.start()
  first = await openDesigner()
  ;({ parts, path: viewPath } = await exportTwoPageView(
    (...a) => call(first.program, ...a),
    fixtures,
    first.program.dir,
    'pw',
  ))
  await first.page.getByRole('button', { name: '切换模式' }).click()
  await openView(first)
  const program = await startProgram()
  const page = await first.browser.newPage({ viewport: { width: 1600, height: 1000 } })
  page.setDefaultTimeout(10000)
  await page.goto(program.url)
  await page.waitForSelector('[data-test=canvas]')
  await page.getByRole('button', { name: '切换模式' }).click()
  second = { program, page }
})

after(async () => {
  await first?.browser?.close()
  await first?.program?.stop()
  await second?.program?.stop()
  await broker?.close()
})

test('the subscription set in the remote panel is saved with the view and taken up by a second screen', async () => {
  const { page } = first
  await chip(first, 'off').click()
  const dialog = page.locator('[data-test=remote-settings]')
  await dialog.waitFor()
  await page.click('[data-test=mqtt-enabled] input')
  await page.fill('[data-test=mqtt-host] input', '127.0.0.1')
  await page.fill('[data-test=mqtt-port] input', String(broker.port))
  await page.fill('[data-test=mqtt-prefix] input', 'plant')
  await page.fill('[data-test=mqtt-user] input', 'screen')
  await page.fill('[data-test=mqtt-passwd] input', 'secret-pw')
  await page.screenshot({ path: join(results, 'mqtt-settings.png') })
  await page.click('[data-test=remote-settings-save]')
  await dialog.waitFor({ state: 'detached' })
  await chip(first, 'connected').waitFor()
  // The password never comes back to the page.
  const settings = await call(first.program, 'RequestRemoteSettings')
  assert.equal(settings.Mqtt.HasPasswd, true)
  assert.doesNotMatch(JSON.stringify(settings), /secret-pw/)

  await page.getByRole('button', { name: '保存视图' }).click()
  const box = page.locator('[data-test=message]')
  assert.equal((await box.innerText()).trim(), '导出完成')
  await page.keyboard.press('Escape')

  await openView(second)
  await chip(second, 'connected').waitFor()
  await page.screenshot({ path: join(results, 'mqtt-connected.png') })
})

test('one published message updates both screens, component and sheet alike', async () => {
  await publish(broker.port, `plant/component/${parts.pushed.id}`, '["from the broker"]')
  await publish(broker.port, `plant/sheet/${parts.costs}`, '[["Gas", 70]]', { replace: 'true' })
  for (const screen of screens()) {
    await label(screen).filter({ hasText: 'from the broker' }).waitFor()
    await table(screen).filter({ hasText: 'Gas' }).waitFor()
    assert.doesNotMatch(await table(screen).innerText(), /Rent/)
  }
  await second.page.screenshot({ path: join(results, 'mqtt-second-screen.png') })
})

test('a broker that goes away and comes back is found again without a reload; the screens keep showing', async () => {
  for (const screen of screens()) await screen.page.evaluate(() => (window.notReloaded = true))
  await broker.stop()
  for (const screen of screens()) {
    await chip(screen, 'waiting').waitFor({ timeout: 15000 })
    assert.match(await label(screen).innerText(), /from the broker/)
  }
  await first.page.screenshot({ path: join(results, 'mqtt-waiting.png') })
  await broker.start()
  for (const screen of screens()) await chip(screen, 'connected').waitFor({ timeout: 40000 })
  await publish(broker.port, `plant/component/${parts.pushed.id}`, '["after the restart"]')
  for (const screen of screens()) {
    await label(screen).filter({ hasText: 'after the restart' }).waitFor()
    assert.equal(await screen.page.evaluate(() => window.notReloaded), true)
  }
})
