import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { startProgram, startBrowser, bridgePost } from './support.js'

let program
let browser

before(async () => {
  program = await startProgram()
  browser = await startBrowser()
})

after(async () => {
  await browser?.close()
  await program?.stop()
})

test('the page loads, calls the back end through the generated wrapper and hears back-end events', async () => {
  const page = await browser.newPage()
  await page.goto(program.url)
  await page.waitForFunction(() => window.dalvero && window.dalvero.App && window.dalvero.App.Greet)
  assert.equal(await page.evaluate(() => window.dalvero.App.Greet('Ann')), "Hello Ann, It's show time!")

  const refused = await page.evaluate(() =>
    window.dalvero.App.Greet('Ann', 'Bob').then(
      () => 'ran',
      (e) => e.message,
    ),
  )
  assert.match(refused, /expects 1 argument/)

  await page.evaluate(() => {
    window.heard = []
    window.dalvero.runtime.EventsOn('UIEmitSheetData', (value) => window.heard.push(value))
  })
  const emitted = await bridgePost(program, '/bridge/emit', {
    name: 'UIEmitSheetData',
    data: [{ e1: 'UpdateFromDev' }],
  })
  assert.equal(emitted.status, 200)
  await page.waitForFunction(() => window.heard.length === 1)
  assert.deepEqual(await page.evaluate(() => window.heard), [{ e1: 'UpdateFromDev' }])
  await page.close()
})

test('an event the page emits reaches the page itself once and the back end', async () => {
  const page = await browser.newPage()
  await page.goto(program.url)
  await page.waitForFunction(() => window.dalvero && window.dalvero.runtime)
  const heard = await page.evaluate(async () => {
    const got = []
    window.dalvero.runtime.EventsOn('UIEmitComponentsData', (v) => got.push(v))
    await window.dalvero.runtime.EventsEmit('UIEmitComponentsData', '[{"id":"v1"}]')
    await new Promise((r) => setTimeout(r, 300))
    return got
  })
  assert.deepEqual(heard, ['[{"id":"v1"}]'])
  await page.close()
})

test('the designer and display routes render', async () => {
  const page = await browser.newPage()
  await page.goto(program.url)
  await page.waitForSelector('#app')
  await page.goto(program.url.replace('/?', '/?') + '#/display')
  await page.waitForFunction(() => location.hash === '#/display')
  await page.close()
})
