import { describe, expect, it } from 'vitest'
import {
  AXIS_LIMIT_MESSAGE,
  COORDINATE_CONFLICT_MESSAGE,
  OTHER_CONFLICT_MESSAGE,
  addCoordinateEntry,
  listsFromOption,
  nextNumber,
} from './lists.js'
import { coordinateDataPath, entryAddress, levelPath, propertyPath, writePath } from './paths.js'
import { levelRows, rowEditor, valueText } from './levels.js'
import { addCoordinate, addOther, addSeries, bindCoordinate, bindSeries, deleteEntry } from './edits.js'
import { kmlSeries } from './kmlLayers.js'
import { usesOwnMap, withOwnMap } from './maps.js'
import { emptyChartStyle } from '../types.js'

const named = (...names) => names.map((name) => ({ key: 'k', name, count: 1 }))
const coor = (...keys) => keys.map((key) => ({ key, name: key, count: 1 }))

describe('list names', () => {
  it.each([
    [[], 0],
    [named('折线图0', '柱状图1'), 2],
    [named('标题'), 0],
    // Only the last digit counts: eleven entries repeat "10".
    [named(...Array.from({ length: 10 }, (_, i) => `折线图${i}`), '折线图10'), 10],
  ])('after %j the next number is %i', (entries, n) => expect(nextNumber(entries)).toBe(n))

  it('reads a template option in member order, one entry per axis and typed series', () => {
    const lists = listsFromOption({
      xAxis: [{}, {}],
      yAxis: {},
      grid: {},
      series: [{ type: 'bar' }, { type: 'line' }, {}],
      visualMap: { type: 'piecewise' },
      bmap: {},
    })
    expect(lists.coorNameList.map((e) => e.name)).toEqual(['横坐标抽0', '横坐标抽1', '纵坐标抽0', '百度地图'])
    expect(lists.dataNameList.map((e) => e.name)).toEqual(['柱状图0', '折线图1'])
    expect(lists.otherNameList.map((e) => e.key)).toEqual(['grid', 'piecewise'])
    expect([...lists.coorNameList, ...lists.dataNameList].every((e) => e.count === 1)).toBe(true)
  })
})

describe('adding coordinate systems', () => {
  it.each([
    ['xAxis', coor('xAxis', 'xAxis'), AXIS_LIMIT_MESSAGE],
    ['yAxis', coor('geo'), COORDINATE_CONFLICT_MESSAGE],
    ['xAxis', coor('bmap'), null],
    ['bmap', coor('xAxis'), COORDINATE_CONFLICT_MESSAGE],
    ['radar', [], null],
    ['polar', coor('radiusAxis', 'angleAxis'), null],
    ['polar', coor('polar'), COORDINATE_CONFLICT_MESSAGE],
    ['angleAxis', coor('xAxis'), COORDINATE_CONFLICT_MESSAGE],
    ['parallelAxis', coor('parallel'), null],
    ['parallel', coor('polar'), COORDINATE_CONFLICT_MESSAGE],
  ])('%s beside %j: %s', (key, list, error) => {
    expect(addCoordinateEntry(list, key).error ?? null).toBe(error)
  })

  it('numbers a second axis and gives both entries the new count', () => {
    const { list } = addCoordinateEntry([{ key: 'xAxis', name: '横坐标抽0', count: 1 }, ...coor('yAxis')], 'xAxis')
    expect(list.filter((e) => e.key === 'xAxis')).toEqual([
      { key: 'xAxis', name: '横坐标抽0', count: 2 },
      { key: 'xAxis', name: '横坐标抽1', count: 2 },
    ])
  })

  it('appends an empty axis record, turning a single record into a list; a Baidu map starts at zoom 15', () => {
    const chart = emptyChartStyle({ xAxis: { type: 'category' }, series: [] })
    chart.coorNameList = [{ key: 'xAxis', name: '横坐标抽0', count: 1 }]
    expect(addCoordinate(chart, 'xAxis').style.xAxis).toEqual([{ type: 'category' }, {}])
    expect(chart.style.xAxis).toEqual({ type: 'category' })
    expect(addCoordinate(emptyChartStyle(), 'bmap').style.bmap).toEqual({ zoom: 15 })
  })
})

describe('auxiliary members and series', () => {
  it('refuses a second visual map of either kind and a repeated member', () => {
    const chart = addOther(emptyChartStyle(), 'continuous')
    expect(chart.style.visualMap).toEqual([{ type: 'continuous' }])
    expect(addOther(chart, 'piecewise').error).toBe(OTHER_CONFLICT_MESSAGE)
    expect(addOther(addOther(chart, 'title'), 'title').error).toBe(OTHER_CONFLICT_MESSAGE)
    expect(deleteEntry(chart, 'otherNameList', 0).style.visualMap).toBeUndefined()
  })

  it('adds a typed series and deletes it with its binding', () => {
    let chart = addSeries(addSeries(emptyChartStyle(), 'bar'), 'line')
    chart = bindSeries(chart, 1, { sheetkey: 's', fieldkey: 'f' })
    chart = deleteEntry(chart, 'dataNameList', 0)
    expect(chart.style.series).toEqual([{ type: 'line' }])
    expect(chart.dataNameList.map((e) => e.name)).toEqual(['折线图1'])
    expect(chart.chartSeriesList).toEqual([{ sheetkey: 's', fieldkey: ['f'] }])
  })

  it('deleting the first of two axes keeps the second and drops the first binding', () => {
    let chart = emptyChartStyle({ xAxis: [{ name: 'a' }, { name: 'b' }], series: [] })
    chart.coorNameList = [
      { key: 'xAxis', name: '横坐标抽0', count: 2 },
      { key: 'xAxis', name: '横坐标抽1', count: 2 },
    ]
    chart.chartCoorList = { 'xAxis[0].data': { sheetkey: 's', fieldkey: 'a' } }
    chart = deleteEntry(chart, 'coorNameList', 0)
    expect(chart.style.xAxis).toEqual([{ name: 'b' }])
    expect(chart.coorNameList).toEqual([{ key: 'xAxis', name: '横坐标抽1', count: 1 }])
    expect(chart.chartCoorList).toEqual({})
  })
})

describe('option paths', () => {
  const list = [...coor('yAxis', 'xAxis', 'xAxis'), { key: 'continuous', name: '连续映射', count: 1 }]
  it.each([
    [0, 'yAxis[0]'],
    [1, 'xAxis[0]'],
    [2, 'xAxis[1]'],
    [3, 'visualMap'],
  ])('entry %i is addressed %s', (i, address) => expect(entryAddress(list, i)).toBe(address))

  it.each([
    [['QOV', 'xAxis[1]', 'axisLabel'], { type: 'Coor', index: 2 }, 'rotate', 'xAxis[1].axisLabel.rotate', 'axisLabel'],
    [['QOV', '柱状图0', 'itemStyle'], { type: 'Data', index: 3 }, 'color', 'series[3].itemStyle.color', 'itemStyle'],
    [['QOV', 'visualMap'], { type: 'Other', index: 0 }, 'min', 'visualMap.min', ''],
  ])('%j / %s builds its property and level paths', (crumbs, ref, name, path, level) => {
    expect(propertyPath(crumbs, ref, name)).toBe(path)
    expect(levelPath(crumbs)).toBe(level)
  })

  it('writes through the first record of a member held as a list', () => {
    expect(writePath({ visualMap: [{}] }, 'visualMap.min')).toBe('visualMap[0].min')
    expect(writePath({ visualMap: {} }, 'visualMap.min')).toBe('visualMap.min')
    expect(writePath({ xAxis: [{}, {}] }, 'xAxis[1].name')).toBe('xAxis[1].name')
  })

  it.each([
    [coor('xAxis', 'yAxis', 'xAxis'), 2, 'xAxis[1].data'],
    [coor('radar'), 0, 'radar.indicator'],
    [coor('singleAxis'), 0, 'singleAxis.data'],
  ])('a field dropped on %j #%i writes %s', (l, i, path) => expect(coordinateDataPath(l, i)).toBe(path))
})

describe('field bindings', () => {
  it('fills the second x axis and names it after the field', () => {
    let chart = emptyChartStyle({ xAxis: [{}, {}], series: [] })
    chart.coorNameList = coor('xAxis', 'xAxis')
    chart = bindCoordinate(chart, 1, { sheetkey: 's', fieldkey: '月份' }, [['一月'], ['二月']])
    expect(chart.style.xAxis[1]).toEqual({ data: ['一月', '二月'], name: '月份' })
    expect(chart.chartCoorList).toEqual({ 'xAxis[1].data': { sheetkey: 's', fieldkey: '月份' } })
  })

  it('radar indicators become named records', () => {
    const chart = { ...emptyChartStyle(), coorNameList: coor('radar') }
    expect(bindCoordinate(chart, 0, { sheetkey: 's', fieldkey: 'f' }, [['A'], ['B']]).style.radar).toEqual({
      indicator: [{ name: 'A' }, { name: 'B' }],
    })
  })

  it('series drops append once, keep the first sheet, and Ctrl replaces', () => {
    let chart = emptyChartStyle()
    chart = bindSeries(chart, 0, { sheetkey: 's1', fieldkey: 'a' }, false)
    chart = bindSeries(chart, 0, { sheetkey: 's2', fieldkey: 'b' }, false)
    chart = bindSeries(chart, 0, { sheetkey: 's2', fieldkey: 'a' }, false)
    expect(chart.chartSeriesList[0]).toEqual({ sheetkey: 's1', fieldkey: ['a', 'b'] })
    expect(bindSeries(chart, 0, { sheetkey: 's1', fieldkey: 'b' }, true).chartSeriesList[0].fieldkey).toEqual(['b'])
  })
})

describe('levels of a reference document', () => {
  const doc = {
    id: { desc: 'id' },
    data: { desc: 'data' },
    'data.value': { desc: 'v' },
    type: { desc: 'type', uiControl: { type: 'enum', options: 'value,category' } },
    axisLabel: { desc: 'label' },
    'axisLabel.rotate': { desc: 'r', uiControl: { type: 'number', min: '-90', max: '90', step: '1' } },
    'axisLabel.color': { desc: 'c' },
    'axisLabel.rich.<style_name>.color': { desc: 'rc' },
    'axisLine.lineStyle.width': { desc: 'w' },
  }
  it('lists one step down; parents without entries are derived; id and data only hide at the top', () => {
    expect(levelRows(doc, '').map((r) => [r.name, r.hasChildren])).toEqual([
      ['type', false],
      ['axisLabel', true],
      ['axisLine', true],
    ])
    expect(levelRows(doc, 'axisLabel').map((r) => r.name)).toEqual(['rotate', 'color', 'rich'])
    expect(levelRows(doc, 'data').map((r) => r.name)).toEqual(['value'])
  })
  it.each([
    [
      { name: 'rotate', entry: doc['axisLabel.rotate'] },
      { kind: 'number', min: -90, max: 90, step: 1 },
    ],
    [
      { name: 'type', entry: doc.type },
      { kind: 'list', choices: ['value', 'category'] },
    ],
    [
      { name: 'show', entry: { uiControl: { type: 'boolean' } } },
      { kind: 'list', choices: ['true', 'false'] },
    ],
    [{ name: 'borderColor', entry: {} }, { kind: 'colour' }],
    [{ name: 'rich', entry: null, hasChildren: true }, { kind: 'area' }],
    [{ name: 'lineStyle', entry: null, hasChildren: true }, { kind: 'enter' }],
    [{ name: 'formatter', entry: { uiControl: { type: 'vector' } } }, { kind: 'text' }],
  ])('%j is edited as %j', (row, editor) => expect(rowEditor(row)).toEqual(editor))

  it.each([
    [undefined, 'a.b', ''],
    [{ a: 1 }, 'a', '{"a":1}'],
    [45, 'a', '45'],
    [undefined, 'visualMap.type', 'continuous'],
  ])('%j at %s shows as %j', (value, path, text) => expect(valueText(value, path)).toBe(text))
})

describe('KML layers', () => {
  const file = {
    LinearRings: [{ name: 'r', CoordString: '116.1,39.1,0 116.2,39.2,0', Color: 'ff0000ff', Fill: '' }],
    LineStrings: [{ name: '路', CoordString: '116.1,39.1,0 ,39.2 116.3,39.3,0', Color: '', Fill: '' }],
    Points: [{ name: '点', CoordString: '116.1,39.1,0', Color: '', Fill: '' }],
  }
  it('gives three series on the Baidu map with converted points and the next numbers', () => {
    const { series, entries } = kmlSeries({ bmap: {} }, file, named('柱状图0'))
    expect(series.map((s) => [s.type, s.coordinateSystem])).toEqual([
      ['custom', 'bmap'],
      ['lines', 'bmap'],
      ['scatter', 'bmap'],
    ])
    expect(entries.map((e) => e.name)).toEqual(['自定义图层1', '路径图2', '散点图3'])
    expect(series[0].data).toEqual([['116.1,39.1,0 116.2,39.2,0', '', 'ff0000ff', '']])
    expect(series[1].data[0].coords).toHaveLength(2)
    expect(series[1].data[0].coords[0][0]).toBeCloseTo(116.1065, 3)
    expect(series[2].data[0][2]).toBe('点')
  })
  it('stays on geo without a Baidu map and skips missing layers', () => {
    const { series } = kmlSeries({ geo: {} }, { Points: file.Points, LineStrings: null, LinearRings: null }, [])
    expect(series).toEqual([
      expect.objectContaining({ type: 'scatter', coordinateSystem: 'geo', data: [[116.1, 39.1, '点']] }),
    ])
  })
})

describe('own GeoJSON maps', () => {
  it('points the first map series and geo at the chart, and recognises it', () => {
    const option = { geo: { map: 'map' }, series: [{ type: 'bar' }, { type: 'scatter', coordinateSystem: 'geo' }] }
    const own = withOwnMap(option, 'c1')
    expect(own.geo.map).toBe('c1')
    expect(own.series.map((s) => s.map)).toEqual([undefined, 'c1'])
    expect([usesOwnMap(option, 'c1'), usesOwnMap(own, 'c1'), usesOwnMap({ series: [{ map: 'c1' }] }, 'c1')]).toEqual([
      false,
      true,
      true,
    ])
  })
})
