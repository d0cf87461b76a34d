// Canvas benchmark against browser mode in Chromium (loopback only): a page
// of 200 components (labels, icons, tables, charts) is built by drags from
// the palette, then four gestures are traced with the DevTools protocol:
// dragging one component, dragging a selection of 100, a zoom step by
// Ctrl+wheel, and grouping 100 (and ungrouping them). For each: the longest
// main-thread task and the 95th percentile of the main thread's frame
// intervals (a frame loop keeps frames coming while tracing).
//
//   node scripts/bench-canvas.mjs [components, default 200]
import { startProgram, startBrowser } from '../e2e/support.js'

const total = Number(process.argv[2] ?? 200)
const GOAL = { longestTask: 50, p95Frame: 20 }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel']

const program = await startProgram()
const browser = await startBrowser()
try {
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
  page.setDefaultTimeout(30000)
  await page.goto(program.url)
  await page.waitForSelector('[data-test=canvas]')
  const cdp = await page.context().newCDPSession(page)
  const store = (fn, arg) =>
    page.evaluate(
      ([src, a]) => {
        const s = document.querySelector('#app').__vue_app__.config.globalProperties.$store
        return new Function('s', 'a', `return (${src})(s, a)`)(s, a)
      },
      [fn.toString(), arg],
    )

  // A grid of drops; every eighth a chart, every eighth a table, a quarter
  // icons, the rest labels. Each is the palette's own drag: its dragstart
  // fills the transfer, the canvas takes the drop at the grid point.
  const canvasBox = await page.locator('[data-test=canvas]').boundingBox()
  await page.getByText('图表组件', { exact: true }).click()
  await page.getByText('矢量图标', { exact: true }).click()
  const SOURCES = {
    chart: '.templates img:nth-of-type(2)',
    table: '[data-test=palette-KaData]',
    icon: '.icon-chip',
    label: '[data-test=palette-KaLabel]',
  }
  const started = Date.now()
  for (let i = 0; i < total; i++) {
    const target = { x: canvasBox.x + 5 + (i % 20) * 27, y: canvasBox.y + 5 + Math.floor(i / 20) * 30 }
    const kind = i % 8 === 3 ? 'chart' : i % 8 === 6 ? 'table' : i % 4 === 1 ? 'icon' : 'label'
    const transfer = await page.evaluateHandle(() => new DataTransfer())
    await page.locator(SOURCES[kind]).first().dispatchEvent('dragstart', { dataTransfer: transfer })
    const at = { dataTransfer: transfer, clientX: target.x, clientY: target.y }
    await page.locator('[data-test=canvas]').dispatchEvent('dragover', at)
    await page.locator('[data-test=canvas]').dispatchEvent('drop', at)
    await transfer.dispose()
    if ((i + 1) % 20 === 0) console.log(`${i + 1} dropped, ${((Date.now() - started) / 1000).toFixed(0)} s`)
  }
  await store((s) => s.dispatch('clearSelection'))
  const count = await store((s) => s.getters.page.components.length)
  console.log(`built ${count} components by drags in ${((Date.now() - started) / 1000).toFixed(0)} s`)
  await sleep(3000)

  async function traced(run) {
    const events = []
    const onData = ({ value }) => events.push(...value)
    cdp.on('Tracing.dataCollected', onData)
    await page.evaluate(() => {
      window.benchFrames = true
      const loop = () => window.benchFrames && requestAnimationFrame(loop)
      requestAnimationFrame(loop)
    })
    await cdp.send('Tracing.start', { categories: CATEGORIES.join(','), transferMode: 'ReportEvents' })
    await run()
    await sleep(1500)
    const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r))
    await cdp.send('Tracing.end')
    await done
    cdp.off('Tracing.dataCollected', onData)
    await page.evaluate(() => (window.benchFrames = false))
    return summarise(events)
  }

  function summarise(events) {
    const main = new Set(
      events
        .filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
        .map((e) => `${e.pid}:${e.tid}`),
    )
    const onMain = (e) => main.has(`${e.pid}:${e.tid}`)
    const tasks = events.filter(
      (e) => onMain(e) && e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask'),
    )
    const longestTask = Math.max(0, ...tasks.map((e) => (e.dur ?? 0) / 1000))
    const frames = events
      .filter((e) => onMain(e) && e.name === 'FireAnimationFrame')
      .map((e) => e.ts / 1000)
      .sort((a, b) => a - b)
    const gaps = frames
      .slice(1)
      .map((t, i) => t - frames[i])
      .sort((a, b) => a - b)
    const p95Frame = gaps.length ? gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * 0.95))] : NaN
    if (process.env.BENCH_DETAIL) {
      for (const t of tasks.filter((e) => e.dur > 50000)) {
        const inside = events
          .filter((e) => onMain(e) && e.ph === 'X' && e !== t && e.ts >= t.ts && e.ts < t.ts + t.dur && e.dur > 5000)
          .sort((a, b) => b.dur - a.dur)
          .slice(0, 6)
          .map(
            (e) =>
              `${e.name}${e.args?.data?.type ? `(${e.args.data.type})` : ''}${e.args?.data?.functionName ? `[${e.args.data.functionName}]` : ''} ${(e.dur / 1000).toFixed(0)}`,
          )
        console.log(`  task ${(t.dur / 1000).toFixed(0)} ms: ${inside.join(', ')}`)
      }
    }
    return { longestTask, p95Frame, frames: frames.length, longTasks: tasks.filter((e) => e.dur > 50000).length }
  }

  const point = (p) => ({ x: canvasBox.x + 1 + p.x, y: canvasBox.y + 1 + p.y })
  async function dragFrom(from, dx, dy, moves = 40) {
    const a = point(from)
    await page.mouse.move(a.x, a.y)
    await page.mouse.down()
    for (let i = 1; i <= moves; i++) {
      await page.mouse.move(a.x + (dx * i) / moves, a.y + (dy * i) / moves)
      await sleep(16)
    }
    await page.mouse.up()
  }

  // Where a component can be pressed: its centre, if nothing lies above it.
  const pressable = (id) =>
    page.evaluate((cid) => {
      const el = document.querySelector(`[qov=qov${cid}]`)
      const r = el.getBoundingClientRect()
      const canvas = document.querySelector('[data-test=canvas]').getBoundingClientRect()
      for (let y = r.top + 2; y < r.bottom; y += 3) {
        for (let x = r.left + 2; x < r.right; x += 3) {
          if (document.elementFromPoint(x, y)?.closest('[qov^=qov]') === el)
            return { x: x - canvas.left - 1, y: y - canvas.top - 1 }
        }
      }
      return null
    }, id)

  const results = {}
  const ids = await store((s) => s.getters.page.components.map((c) => c.id))
  const label = await store((s) => s.getters.page.components.filter((c) => c.component === 'KaLabel').at(-1).id)
  const grip = await pressable(label)
  results['drag one'] = await traced(() => dragFrom(grip, 120, 60))

  const hundred = ids.slice(0, 100)
  await store((s, chosen) => chosen.forEach((id, i) => s.dispatch('selectLayer', { id, toggle: i > 0 })), hundred)
  let handle = null
  for (const id of hundred) if (!handle) handle = await pressable(id)
  results['drag 100 selected'] = await traced(() => dragFrom(handle, 60, 40))

  results['zoom step'] = await traced(async () => {
    const c = point({ x: 200, y: 150 })
    await page.mouse.move(c.x, c.y)
    await page.keyboard.down('Control')
    await page.mouse.wheel(0, -100)
    await sleep(600)
    await page.mouse.wheel(0, 100)
    await page.keyboard.up('Control')
  })

  results['group 100'] = await traced(async () => {
    await page.keyboard.press('Control+g')
  })
  results['ungroup 100'] = await traced(async () => {
    await page.keyboard.press('Control+Shift+G')
  })

  console.log('')
  console.log('gesture              longest task   p95 frame   tasks > 50 ms   frames')
  let met = true
  for (const [name, r] of Object.entries(results)) {
    const ok = r.longestTask <= GOAL.longestTask && r.p95Frame <= GOAL.p95Frame
    met &&= ok
    console.log(
      `${name.padEnd(20)} ${r.longestTask.toFixed(1).padStart(9)} ms ${r.p95Frame.toFixed(1).padStart(8)} ms ${String(r.longTasks).padStart(12)} ${String(r.frames).padStart(10)}  ${ok ? 'ok' : 'MISSED'}`,
    )
  }
  console.log(
    `\ngoal: longest task <= ${GOAL.longestTask} ms, p95 frame <= ${GOAL.p95Frame} ms: ${met ? 'met' : 'missed'}`,
  )
} finally {
  await browser.close()
  await program.stop()
}
