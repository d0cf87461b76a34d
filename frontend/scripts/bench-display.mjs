// Display mode benchmark against browser mode in Chromium (loopback only).
//
// Push to pixel: pushes through "/ai" to a label and to the sheet behind a
// table and a bar chart, each timed from sending the request to the value in
// the page's DOM (label, table) and to the chart's next finished drawing with
// the new data.
//
// Endurance: the two-page view in loop mode at 2 s, full screen, a push every
// second (component and sheet in turn) for the given minutes; page heap and
// DOM nodes (DevTools protocol) and the program's RSS at minute 1 and at the
// end, pushes sent and shown, page changes seen.
//
//   node scripts/bench-display.mjs [endurance minutes, default 10] [push rounds, default 100]
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { startProgram, startBrowser, bridgePost } from '../e2e/support.js'
import { exportTwoPageView, openInDisplay } from '../e2e/displayView.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, '../e2e/fixtures')
const minutes = Number(process.argv[2] ?? 10)
const rounds = Number(process.argv[3] ?? 100)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

const program = await startProgram()
const browser = await startBrowser()
try {
  const call = async (name, ...args) => (await bridgePost(program, '/bridge/call', { name, args })).body.result
  const { parts, path } = await exportTwoPageView(call, fixtures, program.dir, 'pw')
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
  page.setDefaultTimeout(15000)
  await page.goto(program.url)
  await page.getByRole('button', { name: '切换模式' }).click()
  await openInDisplay(page, program, path, 'pw')
  await page.locator(`[qov=qov${parts.chart.id}] [data-drawn]`).waitFor()
  await page.click('[data-test=remote-toggle]')
  await page.getByText('停止远程服务').waitFor()
  const base = `http://${(await page.locator('[data-test=remote-address]').innerText()).trim()}`
  const token = await call('RequestGetRemoteToken')
  const push = (key, data, replace = 'false') =>
    fetch(`${base}/ai`, { method: 'POST', headers: { token }, body: new URLSearchParams({ key, data, replace }) })
      .then((r) => r.text())
      .then((text) => {
        if (text !== 'ok') throw new Error(`push answered ${text}`)
      })

  // The page notes when an expected value reaches the DOM or a chart drawing.
  await page.evaluate(
    (ids) => {
      const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
      const el = (id) => document.querySelector(`[qov=qov${id}]`)
      window.bench = { expect: {}, seen: {} }
      const check = (kind, ok) => {
        const want = window.bench.expect[kind]
        if (want && !window.bench.seen[`${kind}:${want}`] && ok(want)) window.bench.seen[`${kind}:${want}`] = Date.now()
      }
      const watchText = (kind, id) =>
        new MutationObserver(() => check(kind, (want) => el(id).innerText.includes(want))).observe(el(id), {
          subtree: true,
          childList: true,
          characterData: true,
        })
      watchText('label', ids.label)
      watchText('table', ids.table)
      const chartData = () =>
        JSON.stringify(store.state.display.views[0].components.find((c) => c.id === ids.chart).chartStyle.style.series)
      new MutationObserver(() => check('chart', (want) => chartData().includes(want))).observe(el(ids.chart), {
        subtree: true,
        attributes: true,
        attributeFilter: ['data-drawn'],
      })
    },
    { label: parts.pushed.id, table: parts.table.id, chart: parts.chart.id },
  )

  const times = { label: [], table: [], chart: [] }
  async function timed(kinds, value, send) {
    await page.evaluate(([k, v]) => k.forEach((kind) => (window.bench.expect[kind] = v)), [kinds, value])
    const sent = Date.now()
    await send()
    for (const kind of kinds) {
      const at = await page
        .waitForFunction(([key]) => window.bench.seen[key], [`${kind}:${value}`], { timeout: 5000 })
        .then((h) => h.jsonValue())
      times[kind].push(at - sent)
    }
  }
  for (let i = 0; i < rounds; i++) {
    await timed(['label'], `L${i}x`, () => push(parts.pushed.id, JSON.stringify([`L${i}x`])))
    await timed(['table', 'chart'], `R${i}x`, () => push(parts.costs, JSON.stringify([[`R${i}x`, i]]), 'True'))
  }
  const pct = (list, p) =>
    [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor((p / 100) * list.length))]
  console.log(`push to pixel, ${rounds} label pushes and ${rounds} sheet pushes (ms):`)
  for (const [kind, list] of Object.entries(times)) {
    console.log(`  ${kind.padEnd(5)} p50 ${pct(list, 50)}  p95 ${pct(list, 95)}  max ${Math.max(...list)}`)
  }

  // Endurance.
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Performance.enable')
  const measure = async () => {
    await cdp.send('HeapProfiler.collectGarbage')
    const { metrics } = await cdp.send('Performance.getMetrics')
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]))
    const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${program.pid}/status`, 'utf8'))[1])
    return { heapMB: m.JSHeapUsedSize / 2 ** 20, nodes: m.Nodes, rssMB: rss / 1024 }
  }
  await page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    window.endurance = { changes: 0, sheets: 0, snapshots0: store.state.display.snapshots }
    store.watch(
      (s) => s.display.index,
      () => (window.endurance.changes += 1),
    )
    window.dalvero.runtime.EventsOn('UIEmitSheetData', () => (window.endurance.sheets += 1))
    store.dispatch('cyclePlayMode')
    store.dispatch('setPlayInterval', 2)
  })
  await page.getByRole('button', { name: '全屏显示' }).click()
  const started = Date.now()
  const end = started + minutes * 60000
  let sent = 0
  let atMinute1 = null
  while (Date.now() < end) {
    const n = sent
    await (n % 2 ? push(parts.costs, JSON.stringify([[`E${n}`, n]]), 'True') : push(parts.pushed.id, `["E${n}"]`))
    sent += 1
    if (!atMinute1 && Date.now() - started >= 60000) atMinute1 = await measure()
    await sleep(Math.max(0, started + sent * 1000 - Date.now()))
  }
  await sleep(1500)
  const elapsed = (Date.now() - started) / 1000
  const last = await measure()
  const seen = await page.evaluate(() => {
    const store = document.querySelector('#app').__vue_app__.config.globalProperties.$store
    return { ...window.endurance, components: store.state.display.snapshots - window.endurance.snapshots0 }
  })
  const growth = (a, b) => `${(((b - a) / a) * 100).toFixed(1)} %`
  const row = (name, key, unit) =>
    console.log(
      `  ${name.padEnd(9)} ${atMinute1[key].toFixed(1)} → ${last[key].toFixed(1)} ${unit} (${growth(atMinute1[key], last[key])})`,
    )
  console.log(`endurance, ${elapsed.toFixed(0)} s, loop mode at 2 s, full screen, a push a second:`)
  atMinute1 ??= last
  row('JS heap', 'heapMB', 'MB')
  row('DOM nodes', 'nodes', '')
  row('RSS', 'rssMB', 'MB')
  console.log(
    `  pushes sent ${sent}, shown ${seen.components + seen.sheets} (${seen.components} component, ${seen.sheets} sheet)`,
  )
  console.log(`  page changes seen ${seen.changes}, expected about ${Math.floor(elapsed / 2)}`)
  await call('StopRemoteWeb')
} finally {
  await browser.close()
  await program.stop()
}
