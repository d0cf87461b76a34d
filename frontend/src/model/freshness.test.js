import { describe, expect, it } from 'vitest'
import { boundSheets, staleComponents, updateTimesFromAges } from './freshness.js'

const S1 = 'e1111111-1111-4111-8111-111111111111'
const S2 = 'e2222222-2222-4222-8222-222222222222'
const comp = (id, { maxAge, list = [], chartStyle, components = [] } = {}) => ({
  id,
  customName: `name-${id}`,
  typeName: '文本',
  style: maxAge === undefined ? {} : { maxAge },
  innerStyle: { list },
  chartStyle,
  components,
})
const bound = (sheetkey) => [{ sheetkey, fieldkey: 'F' }]

describe('freshness', () => {
  it('reads the sheets of labels, tables and chart axes and series', () => {
    const chart = comp('c', {
      chartStyle: {
        chartCoorList: { 'xAxis[0].data': { sheetkey: S1, fieldkey: 'A' } },
        chartSeriesList: [{ sheetkey: S2, fieldkey: ['B'] }, {}],
      },
    })
    expect(boundSheets(chart).sort()).toEqual([S1, S2])
    expect(boundSheets(comp('t', { list: [...bound(S1), ...bound(S1)] }))).toEqual([S1])
    expect(boundSheets(comp('e'))).toEqual([])
  })

  const now = 100_000
  const updatedAt = { [S1]: now - 3000, [S2]: now - 1000 }
  it.each([
    ['older than its maximum age', comp('a', { maxAge: 2, list: bound(S1) }), true],
    ['within its maximum age', comp('a', { maxAge: 2, list: bound(S2) }), false],
    ['exactly at its maximum age', comp('a', { maxAge: 3, list: bound(S1) }), false],
    ['without a maximum age', comp('a', { list: bound(S1) }), false],
    ['with a maximum age of 0', comp('a', { maxAge: 0, list: bound(S1) }), false],
    ['bound to a sheet of no known time', comp('a', { maxAge: 2, list: bound('e-unknown') }), false],
    ['unbound', comp('a', { maxAge: 2 }), false],
    ['a group holding a stale member', comp('g', { components: [comp('m', { maxAge: 2, list: bound(S1) })] }), true],
  ])('a component %s is stale: %s', (_, c, stale) => {
    const list = staleComponents([{ components: [c] }], updatedAt, now)
    expect(list.length).toBe(stale ? 1 : 0)
    if (stale) expect(list[0]).toEqual({ page: 0, id: c.id, name: `name-${c.id}`, type: '文本', since: now - 3000 })
  })

  it('turns the back end ages into times of the page clock', () => {
    expect(updateTimesFromAges({ [S1]: 250, bad: 'x' }, 1000)).toEqual({ [S1]: 750 })
  })
})
