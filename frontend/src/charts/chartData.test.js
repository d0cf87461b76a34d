import { describe, expect, it } from 'vitest'
import { bindingJobs } from './chartData.js'

const chartStyle = {
  style: { series: [{ type: 'pie' }, { type: 'line' }] },
  chartCoorList: {
    'xAxis[0].data': { sheetkey: 'S', fieldkey: 'day' },
    'radar.indicator': { sheetkey: 'T', fieldkey: 'n' },
  },
  chartSeriesList: [{ sheetkey: 'S', fieldkey: ['v', 'name'] }, null],
}

describe('chart refresh jobs', () => {
  it('without payload every binding is queried and shaped', () => {
    const jobs = bindingJobs(chartStyle, undefined)
    expect(jobs.map((j) => [j.sheetkey, j.fieldkeys])).toEqual([
      ['S', ['day']],
      ['T', ['n']],
      ['S', ['v', 'name']],
    ])
    expect(jobs[1].write([['a'], ['b']])).toEqual({ path: 'radar.indicator', value: [{ name: 'a' }, { name: 'b' }] })
    expect(jobs[2].write([[5, 'x']])).toEqual({ path: 'series[0].data', value: [{ value: 5, name: 'x' }] })
  })
  it('with a payload only the named sheets', () => {
    expect(bindingJobs(chartStyle, { T: 'UpdateFromDev' }).map((j) => j.sheetkey)).toEqual(['T'])
    expect(bindingJobs(chartStyle, { U: 'x' })).toEqual([])
  })
})
