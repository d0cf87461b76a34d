// Starts the real program in browser mode and a headless Chromium for
// end-to-end tests. The binary comes from DALVERO_BINARY or build/dalvero.
import { spawn } from 'node:child_process'
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve, dirname } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const here = dirname(fileURLToPath(import.meta.url))
export const binary = process.env.DALVERO_BINARY || resolve(here, '../../build/dalvero')

// Returns { url, port, token, answers (path of the dialog answers file), pid, stop() }.
// extraArgs: e.g. a file to open at launch.
export async function startProgram(extraArgs = []) {
  const dir = mkdtempSync(join(tmpdir(), 'dalvero-e2e-'))
  const answers = join(dir, 'answers.txt')
  writeFileSync(answers, '')
  const child = spawn(binary, ['--serve', '--dialog-answers', answers, ...extraArgs], {
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  const firstLine = await new Promise((resolveLine, reject) => {
    let buffer = ''
    const timer = setTimeout(() => reject(new Error('program did not start')), 20000)
    child.stdout.on('data', (chunk) => {
      buffer += chunk
      const end = buffer.indexOf('\n')
      if (end >= 0) {
        clearTimeout(timer)
        resolveLine(buffer.slice(0, end))
      }
    })
    child.on('exit', (code) => reject(new Error(`program exited with ${code}`)))
  })
  const match = /^Dalvero serving on (http:\/\/127\.0\.0\.1:(\d+)\/\?token=(\S+))$/.exec(firstLine)
  if (!match) throw new Error(`unexpected first line: ${firstLine}`)
  child.stdout.resume()
  return {
    url: match[1],
    port: Number(match[2]),
    token: match[3],
    dir,
    answers,
    pid: child.pid,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM')
        await new Promise((r) => child.once('exit', r))
      }
      rmSync(dir, { recursive: true, force: true })
    },
  }
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

// The program in browser mode and Chromium showing its designer.
export async function openDesigner() {
  const program = await startProgram()
  const browser = await startBrowser()
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
  page.setDefaultTimeout(10000)
  await page.goto(program.url)
  await page.waitForSelector('[data-test=canvas]')
  return { program, browser, page }
}

// Calls the bridge from outside the page, as a script would.
export async function bridgePost(program, path, body) {
  const res = await fetch(`http://127.0.0.1:${program.port}${path}`, {
    method: 'POST',
    headers: { 'X-Dalvero-Token': program.token, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  })
  return { status: res.status, body: await res.json() }
}

// The designer opened before a file's tests and closed after them: the
// returned record holds program, browser and page once open.
export function designerForTests({ before, after }) {
  const open = {}
  before(async () => Object.assign(open, await openDesigner()))
  after(async () => {
    await open.browser?.close()
    await open.program?.stop()
  })
  return open
}

// Runs fn(store, arg) in the page, with the page's store.
export function inStore(page, fn, arg) {
  return page.evaluate(
    ([src, a]) => {
      const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
      return new Function('store', 'arg', `return (${src})(store, arg)`)(store, a)
    },
    [fn.toString(), arg],
  )
}

// The text of the designer's message dialog, closed with "确定".
export async function takeMessage(page) {
  const box = page.locator('[data-test=message]')
  await box.waitFor()
  const text = (await box.textContent()).trim()
  await page.getByRole('button', { name: '确定' }).click()
  await box.waitFor({ state: 'hidden' })
  return text
}
