import { describe, expect, it } from 'vitest'
import { SVGRenderer } from 'echarts/renderers'
import { echarts } from './echarts.js'
import { CHART_TEMPLATES, filterTemplates } from './templates.js'
import { HONG_KONG_DISTRICTS, hongKongGeoJson, registerBuiltInMap } from './hongKong.js'
import { pictureOption } from './pictureOption.js'

echarts.use([SVGRenderer])
registerBuiltInMap(echarts)

describe('chart templates', () => {
  it('are listed with unique ids, messages and help', () => {
    expect(CHART_TEMPLATES[0]).toMatchObject({ name: '空白图', option: { series: [] } })
    expect(new Set(CHART_TEMPLATES.map((t) => t.id)).size).toBe(CHART_TEMPLATES.length)
    for (const t of CHART_TEMPLATES) {
      expect(t.message).toBe(`${t.name} 双击查看完整帮助`)
      expect(t.help).toMatch(/- \[x\] [\s\S]*- \[ \] [\s\S]*```/)
    }
    expect(filterTemplates('饼图').map((t) => t.name)).toEqual(['饼图', '环形饼图'])
  })

  it.each(CHART_TEMPLATES.map((t) => [t.name, t]))('%s draws', (_, t) => {
    const chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 240, height: 150 })
    chart.setOption(pictureOption(t.option))
    const svg = chart.renderToSVGString()
    chart.dispose()
    expect(svg).toMatch(/^<svg/)
    if (t.option.series.length) expect(svg.length).toBeGreaterThan(600)
  })
})

describe('built-in map', () => {
  it('has the 18 districts by their short names', () => {
    const names = hongKongGeoJson().features.map((f) => f.properties.name)
    expect(names.sort()).toEqual([...HONG_KONG_DISTRICTS].sort())
    expect(echarts.getMap('map')).toBeTruthy()
  })
})
