import { describe, expect, it } from 'vitest'
import { shapeCoordinateData, shapeSeriesData } from './shaping.js'
import { gcj02ToBd09 } from './coords.js'
import { kmlFillColor, kmlLineColor, kmlPoints, kmlPolygonRenderer } from './kml.js'

const bd = (lng, lat) => gcj02ToBd09(lng, lat)

describe('shaping bound series data', () => {
  it.each([
    ['line, one field', { type: 'line' }, [[1], [2]], 1, [1, 2]],
    ['line, two fields', { type: 'line' }, [[1, 2]], 2, [[1, 2]]],
    ['pie', { type: 'pie' }, [[1048, 'Direct']], 2, [{ value: 1048, name: 'Direct' }]],
    [
      'funnel',
      { type: 'funnel' },
      [
        [5, 'a'],
        [6, 'b'],
      ],
      2,
      [
        { value: 5, name: 'a' },
        { value: 6, name: 'b' },
      ],
    ],
    ['pie, one field', { type: 'pie' }, [[1], [2]], 1, [1, 2]],
    ['map', { type: 'map' }, [['元朗', 4178.01]], 2, [{ value: 4178.01, name: '元朗' }]],
    [
      'gauge, rows',
      { type: 'gauge' },
      [
        [50, 'rate'],
        [60, 'x'],
      ],
      2,
      [{ value: 50, name: 'rate' }],
    ],
    ['gauge, one field', { type: 'gauge' }, [[50], [60]], 1, [50]],
    [
      'radar',
      { type: 'radar' },
      [
        [1, 2],
        [3, 4],
      ],
      2,
      [{ value: [1, 2, 3, 4] }],
    ],
    ['radar, one field', { type: 'radar' }, [[1], [2]], 1, [{ value: [1, 2] }]],
    [
      'scatter drops empty coordinates',
      { type: 'scatter' },
      [
        [1, 2, 3],
        ['', 2, 3],
        [1, null, 3],
      ],
      2,
      [[1, 2, 3]],
    ],
    [
      'scatter on bmap',
      { type: 'effectScatter', coordinateSystem: 'bmap' },
      [[116.4, 39.9, 7]],
      2,
      [[...bd(116.4, 39.9), 7]],
    ],
  ])('%s', (_, series, rows, fields, expected) => {
    expect(shapeSeriesData(series, rows, fields)).toEqual(expected)
  })

  it('scatter converts when the option has a base map', () => {
    expect(shapeSeriesData({ type: 'scatter' }, [[116.4, 39.9]], 2, true)).toEqual([bd(116.4, 39.9)])
  })

  it('lines break at [0,0], skip empty points, take names and drop empty lines', () => {
    const rows = [
      [116.1, 39.9, 'A'],
      [116.2, 39.8],
      [0, 0],
      ['', 1],
      [116.3, 39.7],
      [116.4, 39.6, 'B'],
      [0, 0],
    ]
    expect(shapeSeriesData({ type: 'lines' }, rows, 3)).toEqual([
      {
        name: 'A',
        coords: [
          [116.1, 39.9],
          [116.2, 39.8],
        ],
      },
      {
        name: 'B',
        coords: [
          [116.3, 39.7],
          [116.4, 39.6],
        ],
      },
    ])
    const onMap = shapeSeriesData(
      { type: 'lines', coordinateSystem: 'bmap' },
      [
        [116.1, 39.9],
        [116.2, 39.8],
      ],
      2,
    )
    expect(onMap[0].coords).toEqual([bd(116.1, 39.9), bd(116.2, 39.8)])
  })

  it('coordinate bindings flatten; radar indicators become records', () => {
    expect(shapeCoordinateData('xAxis[1].data', [['a'], ['b']])).toEqual(['a', 'b'])
    expect(shapeCoordinateData('radar.indicator', [['a']])).toEqual([{ name: 'a' }])
  })
})

describe('GCJ-02 to BD-09', () => {
  it('shifts a point in China by the known offset', () => {
    const [lng, lat] = gcj02ToBd09(116.404, 39.915)
    expect(lng).toBeCloseTo(116.4105, 3)
    expect(lat).toBeCloseTo(39.9214, 3)
  })
  it.each([
    [0, 51.5],
    [72.0, 30],
    [140, 30],
    [116, 56],
  ])('leaves %f, %f outside China unchanged', (lng, lat) => {
    expect(gcj02ToBd09(lng, lat)).toEqual([lng, lat])
  })
})

describe('KML polygons', () => {
  it('reorders aabbggrr colours; short ones fall back', () => {
    expect(kmlLineColor('ff0000ff')).toBe('#ff0000ff')
    expect(kmlFillColor('7f00ff00')).toBe('#00ff007f')
    expect(kmlLineColor('aabbcc')).toBe('#ccbbaa')
    expect(kmlFillColor('aabbcc')).toBe('#003355')
    expect(kmlLineColor('abc')).toBe('#003355')
  })
  it('reads lng,lat,alt triples from the coordinate text', () => {
    expect(kmlPoints('114.1,22.3,0 114.2,22.4,0\n-1.5,2.5,0 bad')).toEqual([
      [114.1, 22.3, 0],
      [114.2, 22.4, 0],
      [1.5, 2.5, 0],
    ])
  })
  const api = (item) => ({
    ordinalRawValue: (i) => item[i],
    coord: ([x, y]) => [x, y],
    style: (s) => s,
  })
  const params = { coordSys: { x: 0, y: 0, width: 1000, height: 1000 } }
  it('draws a clipped polygon in the item colours, converting on a base map', () => {
    const plain = kmlPolygonRenderer(false)(params, api(['0.5,1.5,0 2.5,0.5,0 3.5,3.5,0', 'n', 'ff0000ff', '7f00ff00']))
    expect(plain.shape.points).toEqual([
      [0.5, 1.5],
      [2.5, 0.5],
      [3.5, 3.5],
    ])
    expect(plain.style).toEqual({ fill: '#00ff007f', stroke: '#ff0000ff' })
    const onMap = kmlPolygonRenderer(true)(params, api(['114.1,22.3,0 114.2,22.4,0 114.3,22.3,0', '', '', '']))
    expect(onMap.shape.points[0]).toEqual(bd(114.1, 22.3))
    expect(kmlPolygonRenderer(false)(params, api(['', '', '', '']))).toBeUndefined()
  })
})
