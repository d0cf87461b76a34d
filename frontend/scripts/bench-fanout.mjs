// Fan-out benchmark (loopback only): one broker, N program instances in
// display mode subscribed to it, one publisher. Each message carries its
// sequence number and publish time; every screen notes when the pushed
// label's text changes in its DOM. With "sheet", each message replaces the
// rows of the sheet a table shows instead (through the push log and a query
// of the display store), and the table's text is watched.
//
//   node scripts/bench-fanout.mjs [instances, default 8] [per second, default 10] [seconds, default 60] [label|sheet]
import { spawn } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'
import { startProgram, bridgePost } from '../e2e/support.js'
import { exportTwoPageView, openInDisplay } from '../e2e/displayView.js'
import { makeBroker } from '../e2e/mqttBroker.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, '../e2e/fixtures')
const instances = Number(process.argv[2] ?? 8)
const rate = Number(process.argv[3] ?? 10)
const seconds = Number(process.argv[4] ?? 60)
const target = process.argv[5] ?? 'label'
if (!['label', 'sheet'].includes(target)) throw new Error(`label or sheet, not ${target}`)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const call = async (program, name, ...args) => (await bridgePost(program, '/bridge/call', { name, args })).body.result
const percentile = (sorted, p) =>
  sorted.length ? sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)] : NaN
const rssMb = (pid, field) => {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(field))
  return Number(line.split(/\s+/)[1]) / 1024
}

const broker = await makeBroker()
await broker.start()
const programs = []
// Pages of screens in the background must not be throttled.
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ],
})
let publisher
try {
  for (let i = 0; i < instances; i++) programs.push(await startProgram())
  const { parts, path } = await exportTwoPageView((...a) => call(programs[0], ...a), fixtures, programs[0].dir, 'pw')
  const subscription = { Mqtt: { Enabled: true, Host: '127.0.0.1', Port: broker.port, Prefix: 'bench' } }
  const pages = []
  for (const program of programs) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
    page.setDefaultTimeout(30000)
    await page.goto(program.url)
    await page.getByRole('button', { name: '切换模式' }).click()
    await openInDisplay(page, program, path, 'pw')
    const watched = target === 'sheet' ? parts.table.id : parts.pushed.id
    await page.locator(`[qov=qov${watched}]`).waitFor()
    await page.evaluate((id) => {
      window.seen = []
      const el = document.querySelector(`[qov=qov${id}]`)
      new MutationObserver(() => window.seen.push([el.innerText, Date.now()])).observe(el, {
        subtree: true,
        childList: true,
        characterData: true,
      })
    }, watched)
    const answer = await call(program, 'RequestSetRemoteSettings', JSON.stringify(subscription))
    if (answer !== '') throw new Error(`settings refused: ${answer}`)
    await page.locator('[data-test=mqtt-connected]').waitFor()
    pages.push(page)
  }

  // One publisher process; each line written is one message.
  publisher = spawn(
    'mosquitto_pub',
    [
      '-V',
      '5',
      '-h',
      '127.0.0.1',
      '-p',
      String(broker.port),
      '-q',
      '1',
      '-t',
      target === 'sheet' ? `bench/sheet/${parts.costs}` : `bench/component/${parts.pushed.id}`,
      ...(target === 'sheet' ? ['-D', 'publish', 'user-property', 'replace', 'true'] : []),
      '-l',
    ],
    { stdio: ['pipe', 'ignore', 'inherit'] },
  )
  const total = rate * seconds
  const sent = new Map()
  const start = Date.now()
  for (let seq = 0; seq < total; seq++) {
    await sleep(Math.max(0, start + (seq * 1000) / rate - Date.now()))
    const t = Date.now()
    sent.set(seq, t)
    publisher.stdin.write(target === 'sheet' ? `[["m${seq} ${t}", ${seq}]]\n` : `["m${seq} ${t}"]\n`)
  }
  await sleep(3000)

  const all = []
  console.log(
    `Fan-out to a ${target}: ${instances} screens, ${rate} messages/s for ${seconds} s (${total} messages), QoS 1`,
  )
  for (const [i, page] of pages.entries()) {
    const seen = await page.evaluate(() => window.seen)
    const shown = new Map()
    for (const [text, t] of seen) {
      const m = /m(\d+) (\d+)/.exec(text)
      if (m && !shown.has(Number(m[1]))) shown.set(Number(m[1]), t - Number(m[2]))
    }
    const lat = [...shown.values()].sort((a, b) => a - b)
    all.push(...lat)
    const pid = programs[i].pid
    console.log(
      `  screen ${i + 1}: shown ${shown.size}/${total}, lost ${total - shown.size}, ` +
        `p50 ${percentile(lat, 0.5)} ms, p95 ${percentile(lat, 0.95)} ms, max ${lat.at(-1)} ms, ` +
        `program RSS ${rssMb(pid, 'VmRSS:').toFixed(1)} MB (peak ${rssMb(pid, 'VmHWM:').toFixed(1)} MB)`,
    )
    const missing = [...sent.keys()].filter((seq) => !shown.has(seq))
    if (missing.length)
      console.log(`    not shown: ${missing.slice(0, 20).join(' ')}${missing.length > 20 ? ' …' : ''}`)
  }
  all.sort((a, b) => a - b)
  console.log(
    `  all screens: p50 ${percentile(all, 0.5)} ms, p95 ${percentile(all, 0.95)} ms, ` +
      `shown ${all.length}/${total * instances} (goal: p95 <= 200 ms, nothing lost)`,
  )
} finally {
  publisher?.stdin.end()
  await browser.close()
  for (const program of programs) await program.stop()
  await broker.close()
}
