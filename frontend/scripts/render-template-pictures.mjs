// Renders every chart template's picture from its own option with the
// charting library's server-side SVG renderer: public/webp/<id>.svg.
// Run with `npm run pictures`; the output is committed.
import { mkdirSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { createServer } from 'vite'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const out = join(root, 'public', 'webp')

const server = await createServer({
  root,
  configFile: join(root, 'vite.config.js'),
  server: { middlewareMode: true },
  appType: 'custom',
  logLevel: 'warn',
})
try {
  const { echarts } = await server.ssrLoadModule('/src/charts/echarts.js')
  const { registerBuiltInMap } = await server.ssrLoadModule('/src/charts/hongKong.js')
  const { CHART_TEMPLATES } = await server.ssrLoadModule('/src/charts/templates.js')
  const { pictureOption } = await server.ssrLoadModule('/src/charts/pictureOption.js')
  const { SVGRenderer } = await server.ssrLoadModule('echarts/renderers')
  echarts.use([SVGRenderer])
  registerBuiltInMap(echarts)
  mkdirSync(out, { recursive: true })
  for (const t of CHART_TEMPLATES) {
    const chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 240, height: 150 })
    chart.setOption(pictureOption(t.option))
    writeFileSync(join(out, `${t.id}.svg`), chart.renderToSVGString())
    chart.dispose()
  }
  console.log(`${CHART_TEMPLATES.length} pictures in ${out}`)
} finally {
  await server.close()
}
