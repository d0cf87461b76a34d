// The packaged kiosk unit under a systemd user manager: the program it
// starts is killed with SIGKILL, the unit starts it again, and the view is
// back on the page it showed, under the same remote token. The program runs
// in browser mode (--serve in KIOSK_OPTIONS), so Chromium can look at it.
//
// scripts/kiosk_unit_restart.sh runs it under a user manager of its own,
// whose XDG_CONFIG_HOME is $DALVERO_UNIT_HOME/config: the unit and its
// kiosk.conf go there, the program's state and output beside it.
import { execFile } from 'node:child_process'
import { chmodSync, copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'
import { bridgePost, startBrowser, startProgram } from '../e2e/support.js'
import { exportTwoPageView } from '../e2e/displayView.js'

const run = promisify(execFile)
const here = dirname(fileURLToPath(import.meta.url))
const root = resolve(here, '../..')
const binary = process.env.DALVERO_BINARY || join(root, 'build/dalvero')
const results = join(root, 'test-results')
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const unit = 'dalvero-kiosk.service'
const systemctl = async (...args) => (await run('systemctl', ['--user', ...args])).stdout.trim()
const property = async (name) => (await systemctl('show', '-p', name, '--value', unit)).trim()

async function until(what, check, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(200)) {
    const value = await check()
    if (value) return value
  }
  throw new Error(`timed out waiting for ${what}`)
}

const home = process.env.DALVERO_UNIT_HOME
const config = join(home, 'config')
const state = join(home, 'state')
const log = join(home, 'program.log')
const view = join(home, 'hall.QOVC')
const password = join(home, 'kiosk.password')

// The address the program's latest run printed first.
const servedAt = (after) => {
  const lines = readFileSync(log, 'utf8').split('\n').slice(after)
  const line = lines.find((l) => l.startsWith('Dalvero serving on '))
  return line ? line.slice('Dalvero serving on '.length) : null
}
const logLines = () => {
  try {
    return readFileSync(log, 'utf8').split('\n').length - 1
  } catch {
    return 0
  }
}

let browser
try {
  await systemctl('show-environment')
  // The view: two pages, the second of another colour.
  const maker = await startProgram()
  const call = async (name, ...a) => (await bridgePost(maker, '/bridge/call', { name, args: a })).body.result
  const { parts, path } = await exportTwoPageView(call, join(here, '../e2e/fixtures'), maker.dir, 'pw1')
  copyFileSync(path, view)
  await maker.stop()
  writeFileSync(password, 'pw1\n')
  chmodSync(password, 0o600)

  // The unit as packaged, a kiosk.conf as its README says, and a drop-in for
  // what differs here: the program's path and where its output goes.
  const units = join(config, 'systemd/user')
  mkdirSync(join(units, `${unit}.d`), { recursive: true })
  mkdirSync(join(config, 'dalvero'), { recursive: true })
  copyFileSync(join(root, 'packaging', unit), join(units, unit))
  writeFileSync(
    join(config, 'dalvero/kiosk.conf'),
    `KIOSK_FILE=${view}\nKIOSK_OPTIONS=--serve --password-file ${password} --fullscreen --remote\n`,
  )
  const packaged = readFileSync(join(root, 'packaging', unit), 'utf8')
  const execStart = /^ExecStart=dalvero (.*)$/m.exec(packaged)[1]
  writeFileSync(
    join(units, `${unit}.d/here.conf`),
    `[Service]\nExecStart=\nExecStart=${binary} ${execStart}\n` +
      `Environment=XDG_STATE_HOME=${state}\nStandardOutput=append:${log}\n`,
  )
  await systemctl('daemon-reload')
  await systemctl('start', unit)
  console.log(`unit started: ${await systemctl('is-active', unit)}, program ${await property('MainPID')}`)

  browser = await startBrowser()
  const look = async (url) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    page.setDefaultTimeout(20000)
    await page.goto(url)
    await page.waitForFunction(() => {
      const d = document.querySelector('#app')?.__vue_app__?.config.globalProperties.$store.state.display
      return d && d.index >= 0 && d.remote.running
    })
    return page
  }
  const shown = (page) =>
    page.evaluate(() => {
      const d = document.querySelector('#app').__vue_app__.config.globalProperties.$store.state.display
      return { index: d.index, token: d.remoteToken, port: d.remote.port, ids: d.views.map((v) => v.id) }
    })

  let page = await look(await until('the first run', () => servedAt(0)))
  await page.evaluate(() =>
    document.querySelector('#app').__vue_app__.config.globalProperties.$store.dispatch('showDisplayPage', 1),
  )
  const before = await shown(page)
  const remembered = join(state, 'dalvero/kiosk-page.json')
  await until('the page to be remembered', () => {
    try {
      return JSON.parse(readFileSync(remembered, 'utf8')).Page === before.ids[1]
    } catch {
      return false
    }
  })
  await page.close()

  const killed = await property('MainPID')
  const linesBefore = logLines()
  process.kill(Number(killed), 'SIGKILL')
  console.log(`kill -9 ${killed}`)
  const url = await until('the unit to start the program again', () => servedAt(linesBefore))
  const restarted = await property('MainPID')
  console.log(`restarted by the unit: program ${restarted}, NRestarts=${await property('NRestarts')}`)

  page = await look(url)
  const after = await shown(page)
  mkdirSync(results, { recursive: true })
  await page.screenshot({ path: join(results, 'kiosk-unit-restarted.png') })
  const pushed = await fetch(`http://127.0.0.1:${after.port}/ai`, {
    method: 'POST',
    headers: { token: before.token },
    body: new URLSearchParams({ key: parts.costs, data: JSON.stringify([['Milk', 2]]) }),
  })
  const answer = await pushed.text()
  console.log(`page before the kill ${before.index}, after the restart ${after.index}`)
  console.log(`token kept: ${after.token === before.token}; "/ai" with the old token answers "${answer}"`)
  const ok = restarted !== killed && after.index === before.index && after.token === before.token && answer === 'ok'
  console.log(ok ? 'PASS' : 'FAIL')
  process.exitCode = ok ? 0 : 1
} finally {
  await browser?.close()
  await systemctl('stop', unit).catch(() => {})
}
