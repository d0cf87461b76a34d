// An unattended view in Chromium against browser mode: started with
// --display and a password file it opens without dialogs, full screen,
// plays each page for its own time and runs the remote service; a table
// with a maximum age is marked when its sheet goes stale and cleared by a
// push; killed with SIGKILL and started again (as its unit does) it comes
// back on the page it showed, and programs keep pushing with the token they had.
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { bridgePost, startBrowser, startProgram } from './support.js'
import { exportTwoPageView } from './displayView.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, 'fixtures')
const results = resolve(here, '../../test-results')
const keep = mkdtempSync(join(tmpdir(), 'dalvero-kiosk-'))
const view = join(keep, 'view.QOVC')
const passwordFile = join(keep, 'password')
const remotePort = 50900 + (process.pid % 500)
const args = () => [
  '--display',
  view,
  '--password-file',
  passwordFile,
  '--fullscreen',
  '--play',
  'loop',
  '--remote',
  '--port',
  String(remotePort),
]

let program
let browser
let page
let parts

const display = () =>
  page.evaluate(() => {
    const d = document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display
    return {
      index: d.index,
      fullscreen: d.fullscreen,
      playMode: d.playMode,
      remote: d.remote,
      token: d.remoteToken,
      passwd: d.remotePasswd,
      ids: d.views.map((v) => v.id),
    }
  })

async function show() {
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  page.setDefaultTimeout(15000)
  await page.goto(program.url)
  await page.waitForFunction(() => {
    const d = document.querySelector('#app')?.__vue_app__?.config.globalProperties.$store.state.display
    return d && d.index >= 0 && d.remote.running
  })
}

before(async () => {
  mkdirSync(results, { recursive: true })
  // The remembered page goes to a state folder of the test's own.
  process.env.XDG_STATE_HOME = join(keep, 'state')
  const maker = await startProgram()
  const call = async (name, ...a) => (await bridgePost(maker, '/bridge/call', { name, args: a })).body.result
  ;({ parts } = await exportTwoPageView(call, fixtures, maker.dir, 'pw1', (p, pages) => {
    pages[0].dwell = 1
    pages[1].dwell = 3
    p.table.style.maxAge = 2
    p.table.customName = '费用表'
  }).then((r) => {
    copyFileSync(r.path, view)
    return r
  }))
  await maker.stop()
  writeFileSync(passwordFile, 'pw1\n')
  chmodSync(passwordFile, 0o600)
  browser = await startBrowser()
})

after(async () => {
  await browser?.close()
  await program?.stop()
  rmSync(keep, { recursive: true, force: true })
})

test('a password file that others may read is refused before anything opens', async () => {
  chmodSync(passwordFile, 0o644)
  await assert.rejects(startProgram(args()), /exited with 2/)
  chmodSync(passwordFile, 0o600)
})

test('the kiosk start opens full screen without dialogs, plays and runs the remote service', async () => {
  program = await startProgram(args())
  await show()
  const d = await display()
  assert.equal(d.fullscreen, true)
  assert.equal(d.playMode, 'loop')
  assert.ok(d.remote.port >= remotePort, JSON.stringify(d.remote))
  assert.equal(await page.locator('[data-test=password-dialog]').count(), 0)
  await page.locator('.ka-fullscreen [data-test=display-page]').waitFor()
  await page.screenshot({ path: join(results, 'kiosk-fullscreen.png') })
  await page.waitForFunction(
    (from) => document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display.index !== from,
    d.index,
  )
})

test('a page of 1 s and one of 3 s alternate at those times', async () => {
  const changes = await page.evaluate(async () => {
    const s = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    const seen = []
    const stop = s.watch(
      (st) => st.display.index,
      (index) => seen.push({ index, at: performance.now() }),
    )
    await new Promise((r) => setTimeout(r, 9500))
    stop()
    return seen
  })
  const gaps = changes.slice(1).map((c, i) => ({ after: changes[i].index, ms: c.at - changes[i].at }))
  assert.ok(gaps.length >= 3, JSON.stringify(changes))
  for (const { after: shown, ms } of gaps) {
    const expected = shown === 0 ? 1000 : 3000
    assert.ok(Math.abs(ms - expected) < 400, `page ${shown} stayed ${Math.round(ms)} ms, not ${expected}`)
  }
})

test('a table with a maximum age of 2 s is marked once its sheet is older and cleared by a push', async () => {
  // Stay on the table's page.
  await page.evaluate(async () => {
    const s = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    while (s.state.display.playMode !== 'manual') await s.dispatch('cyclePlayMode')
    await s.dispatch('showDisplayPage', 0)
  })
  const frame = page.locator(`[qov=qov${parts.table.id}]`)
  const mark = frame.locator('[data-test=stale-mark]')
  await mark.waitFor() // the sheet is as old as the opened file by now
  assert.equal(await page.locator(`[qov=qov${parts.pushed.id}] [data-test=stale-mark]`).count(), 0)
  await page.screenshot({ path: join(results, 'kiosk-stale.png') })

  // The console lists it.
  const { token, passwd, remote } = await display()
  const base = `http://127.0.0.1:${remote.port}`
  const login = await fetch(`${base}/checklogin`, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username: 'qov', password: passwd }),
  })
  const cookie = login.headers.get('set-cookie').split(';')[0]
  const stale = async () => {
    const form = new FormData()
    form.append('type', 'PostTypeDisplayGetStale')
    return JSON.parse(
      await (await fetch(`${base}/qovpost`, { method: 'POST', headers: { cookie }, body: form })).text(),
    )
  }
  assert.deepEqual(
    (await stale()).map(({ id, name, page: p }) => ({ id, name, page: p })),
    [{ id: parts.table.id, name: '费用表', page: 0 }],
  )

  const pushed = await fetch(`${base}/ai`, {
    method: 'POST',
    headers: { token },
    body: new URLSearchParams({ key: parts.costs, replace: 'true', data: JSON.stringify([['Tea', 3]]) }),
  })
  assert.equal(await pushed.text(), 'ok')
  const pushedAt = Date.now()
  await mark.waitFor({ state: 'detached' })
  assert.deepEqual(await stale(), [])
  await mark.waitFor()
  const age = Date.now() - pushedAt
  assert.ok(age >= 1900 && age < 4000, `marked again after ${age} ms`)
})

test('killed with SIGKILL and started again it is back on the page it showed, under the same token', async () => {
  await page.evaluate(() =>
    document.querySelector('#app').__vue_app__.config.globalProperties.$store.dispatch('showDisplayPage', 1),
  )
  const { ids, token } = await display()
  const remembered = join(keep, 'state', 'dalvero', 'kiosk-page.json')
  for (let i = 0; i < 50 && !readRemembered(remembered).includes(ids[1]); i++)
    await new Promise((r) => setTimeout(r, 100))
  assert.equal(JSON.parse(readRemembered(remembered)).Page, ids[1])

  await page.close()
  process.kill(program.pid, 'SIGKILL')
  await program.stop()
  program = await startProgram(args())
  await show()
  const d = await display()
  assert.equal(d.index, 1)
  assert.equal(d.fullscreen, true)
  await page.screenshot({ path: join(results, 'kiosk-resumed.png') })

  assert.equal(d.token, token)
  const pushed = await fetch(`http://127.0.0.1:${d.remote.port}/ai`, {
    method: 'POST',
    headers: { token },
    body: new URLSearchParams({ key: parts.costs, data: JSON.stringify([['Milk', 2]]) }),
  })
  assert.equal(await pushed.text(), 'ok')
  const kept = readFileSync(join(keep, 'state', 'dalvero', 'kiosk-token.json'), 'utf8')
  assert.ok(!kept.includes(token), 'the token is kept sealed')
})

function readRemembered(path) {
  try {
    return readFileSync(path, 'utf8')
  } catch {
    return ''
  }
}
