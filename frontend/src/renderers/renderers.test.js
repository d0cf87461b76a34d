// @vitest-environment happy-dom
// Renderers drawn from a given document through a fake host: no store, no
// bridge, no designer.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { flushPromises, mount } from '@vue/test-utils'
import { createVuetify } from 'vuetify'
import * as vuetifyComponents from 'vuetify/components'
import { createComponent } from '../model/types.js'
import { newPage } from '../model/records.js'
import { createFakeHost } from './fakeHost.js'
import { provideRendererHost } from './host.js'
import ComponentRenderer from './ComponentRenderer.vue'

// The chart library draws on a canvas, which the test DOM lacks; what a
// chart is given to draw is what matters here.
const drawn = []
const themes = []
vi.mock('../charts/echarts.js', () => ({
  echarts: {
    use() {},
    registerMap() {},
    registerTheme() {},
    init: (el, theme) => {
      themes.push(theme)
      const finished = []
      return {
        on: (name, cb) => name === 'finished' && finished.push(cb),
        setOption: (option) => {
          drawn.push(option)
          finished.forEach((cb) => cb())
        },
        resize() {},
        dispose() {},
      }
    },
  },
}))

// Loaded ahead: the chart's first load can outlast a test's time limit.
await import('./KaChart.vue')

globalThis.ResizeObserver ??= class {
  observe() {}
  disconnect() {}
}

function documentWith(...components) {
  const page = newPage('P')
  page.components = components
  return { views: [page], canvas: { scale: 50 }, baiduKey: '' }
}

function label() {
  const c = createComponent('KaLabel', { id: 'L' })
  c.innerStyle.list = [{ sheetkey: 'S', fieldkey: 'Amount' }]
  c.innerStyle.fontSize = 20
  return c
}

function table() {
  const c = createComponent('KaData', { id: 'T' })
  c.innerStyle.list = [
    { sheetkey: 'S', fieldkey: 'Month' },
    { sheetkey: 'S', fieldkey: 'Amount' },
  ]
  return c
}

function chart() {
  const c = createComponent('KaChart', { id: 'C', chartOption: { xAxis: {}, yAxis: {}, series: [{ type: 'bar' }] } })
  c.chartStyle.chartSeriesList = [{ sheetkey: 'S', fieldkey: ['Amount'] }]
  return c
}

const ROWS = {
  S: [
    ['Jan', 120],
    ['Feb', 95],
  ],
}

async function draw(host) {
  const Page = defineComponent({
    setup() {
      provideRendererHost(host)
      return () =>
        h(
          'div',
          host
            .page()
            .components.map((c) =>
              h('div', { key: c.id, qov: `qov${c.id}` }, [h(ComponentRenderer, { component: c })]),
            ),
        )
    },
  })
  const wrapper = mount(Page, { global: { plugins: [createVuetify({ components: vuetifyComponents })] } })
  // Renderers load on first use.
  await vi.waitFor(() => expect(wrapper.findAll('[qov] > *').length).toBe(host.page().components.length), {
    timeout: 5000,
  })
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  drawn.length = 0
})

describe('renderers with a fake host', () => {
  it('a bound label shows the first value of its query, scaled by the host’s zoom', async () => {
    const host = createFakeHost({ doc: documentWith(label()), rows: { S: [[120], [95]] } })
    const wrapper = await draw(host)
    const span = wrapper.find('[qov=qovL] span')
    expect(span.text()).toBe('120')
    expect(span.attributes('style')).toContain('scale(0.5)')
    expect(host.calls.queries).toEqual([['S', ['Amount']]])
  })

  it('an answer that arrives after a newer one for the same fields is dropped', async () => {
    const host = createFakeHost({ doc: documentWith(label()), rows: { S: [[120]] } })
    const wrapper = await draw(host)
    const pending = []
    host.query = () => new Promise((resolve) => pending.push(resolve))
    host.emit('UIEmitSheetData', { S: 'UpdateFromDev' })
    host.emit('UIEmitSheetData', { S: 'UpdateFromDev' })
    expect(pending).toHaveLength(2)
    pending[1]([[2]])
    await flushPromises()
    pending[0]([[1]])
    await flushPromises()
    expect(wrapper.find('[qov=qovL] span').text()).toBe('2')
  })

  it('a bound table shows its fields as columns and the rows as lines', async () => {
    const host = createFakeHost({ doc: documentWith(table()), rows: ROWS })
    const wrapper = await draw(host)
    const headers = wrapper.findAll('[qov=qovT] th').map((th) => th.text())
    const cells = wrapper.findAll('[qov=qovT] tbody tr').map((tr) => tr.findAll('td').map((td) => td.text()))
    expect(headers).toEqual(['Month', 'Amount'])
    expect(cells).toEqual([
      ['Jan', '120'],
      ['Feb', '95'],
    ])
  })

  it('a table header sorts only once the table is selected; the font is scaled by the zoom alone', async () => {
    const doc = documentWith(table())
    const host = createFakeHost({ doc, rows: ROWS })
    const wrapper = await draw(host)
    const firstColumn = () => wrapper.findAll('[qov=qovT] tbody tr td:first-child').map((td) => td.text())
    const clickMonth = async () => {
      await wrapper.findAll('[qov=qovT] th')[0].trigger('click')
      await nextTick()
    }
    await clickMonth()
    expect(firstColumn()).toEqual(['Jan', 'Feb'])
    host.page().componet_ids = ['T']
    await nextTick()
    await clickMonth()
    expect(firstColumn()).toEqual(['Feb', 'Jan'])
    const style = wrapper.find('[qov=qovT] .ka-table').attributes('style')
    expect(style).toContain('font-size')
    expect(style).not.toContain('scale')
  })

  it('a chart writes its fetched series through the host and is given its option', async () => {
    const doc = documentWith(chart())
    const host = createFakeHost({ doc, rows: { S: [[120], [95]] } })
    host.setChartOption = (id, path, value) => {
      host.calls.chart.push([id, path, value])
      doc.views[0].components[0].chartStyle.style.series[0].data = value
    }
    await draw(host)
    await vi.waitFor(() => expect(drawn.at(-1)?.series[0]).toEqual({ type: 'bar', data: [120, 95] }))
    expect(host.calls.chart).toEqual([['C', 'series[0].data', [120, 95]]])
    // Drawn once the chart finished.
    expect(host.calls.drawing).toBe(0)
    // The default page is dark; a light page takes the library's own colours.
    expect(themes.at(-1)).toBe('dalvero-dark-page')
    host.page().background_color = '#f4f4f4'
    await vi.waitFor(() => expect(themes.at(-1)).toBeUndefined())
  })

  it('only a chart drawing a map of its own asks for its GeoJSON', async () => {
    const own = createComponent('KaChart', { id: 'G', chartOption: { series: [{ type: 'map', map: 'G' }] } })
    const builtIn = createComponent('KaChart', { id: 'B', chartOption: { series: [{ type: 'map', map: 'map' }] } })
    const host = createFakeHost({ doc: documentWith(own, builtIn, chart()) })
    await draw(host)
    expect(host.calls.maps).toEqual(['PQOVG'])
  })

  it('a field dropped on a label rebinds it through the host; a gone renderer leaves no subscription', async () => {
    const host = createFakeHost({ doc: documentWith(label(), chart()), rows: { S: [[120]], S2: [[7]] } })
    const wrapper = await draw(host)
    expect(host.subscriptions()).toBe(2)
    const payload = JSON.stringify({ type: 'data', sheet_key: 'S2', field_key: 'Count' })
    await wrapper.find('[qov=qovL] .ka-center').trigger('drop', { dataTransfer: { getData: () => payload } })
    await flushPromises()
    expect(host.calls.inner.at(-1)[1].list).toEqual([{ sheetkey: 'S2', fieldkey: 'Count' }])
    expect(wrapper.find('[qov=qovL] span').text()).toBe('7')
    wrapper.unmount()
    expect(host.subscriptions()).toBe(0)
    await nextTick()
  })
})
