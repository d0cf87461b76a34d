import { describe, expect, it } from 'vitest'
import { SVGRenderer } from 'echarts/renderers'
import { echarts } from './echarts.js'
import { CHART_TEMPLATES, filterTemplates } from './templates.js'
import { HONG_KONG_DISTRICTS, hongKongGeoJson, registerBuiltInMap } from './hongKong.js'
import { pictureOption } from './pictureOption.js'
import { DARK_PAGE_THEME, isDarkColor, registerDarkPageTheme } from './darkPage.js'
import { writeDocument } from '../model/textform/write.js'
import { readDocument } from '../model/textform/read.js'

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

describe('templates in saved documents', () => {
  it('keep their functions as functions after a save and load', () => {
    const options = CHART_TEMPLATES.map((t) => t.option)
    const back = readDocument(writeDocument(options))
    const fns = (o, out = []) => {
      for (const v of Object.values(o)) {
        if (typeof v === 'function') out.push(v)
        else if (v && typeof v === 'object') fns(v, out)
      }
      return out
    }
    expect(fns(back)).toHaveLength(fns(options).length)
    const single = back[CHART_TEMPLATES.findIndex((t) => t.name === '单抽坐标图')].series[0]
    expect(single.itemStyle.color({ value: ['a', 12] })).toBe('red')
  })
})

describe('built-in map', () => {
  it('has the 18 districts by their short names', () => {
    const names = hongKongGeoJson().features.map((f) => f.properties.name)
    expect(names.sort()).toEqual([...HONG_KONG_DISTRICTS].sort())
    expect(echarts.getMap('map')).toBeTruthy()
  })
})

describe('charts on a dark page', () => {
  it.each([
    ['#003355', true],
    ['#035', true],
    ['rgba(0, 51, 85, 1)', true],
    ['#ffffff', false],
    ['#f4f4f4ff', false],
    ['rgb(200, 220, 240)', false],
    ['transparent', false],
    ['', false],
  ])('%s is dark: %s', (color, dark) => {
    expect(isDarkColor(color)).toBe(dark)
  })

  it('draw text and axes light unless the option sets its own colour', () => {
    registerDarkPageTheme(echarts)
    const svgOf = (option) => {
      const chart = echarts.init(null, DARK_PAGE_THEME, { renderer: 'svg', ssr: true, width: 300, height: 200 })
      chart.setOption({ animation: false, ...option })
      const svg = chart.renderToSVGString()
      chart.dispose()
      return svg
    }
    const gauge = svgOf({ series: [{ type: 'gauge', data: [{ value: 42 }] }] })
    expect(gauge).toMatch(/<text[^>]*fill="#e8eef5"[^>]*>42</)
    const bars = svgOf({
      xAxis: { data: ['Q1'], axisLabel: { color: '#ff0000' } },
      yAxis: {},
      series: [{ type: 'bar', data: [3] }],
    })
    expect(bars).toMatch(/fill="#ff0000"[^>]*>Q1</)
    expect(bars).toMatch(/fill="#e8eef5"[^>]*>2</)
  })
})
