// The reference documents: which option member or series type each one
// describes, and the smallest chart that makes the library build it, so its
// merged defaults can be read.

const CARTESIAN = { xAxis: {}, yAxis: {} }
const POLAR = {
  polar: {},
  angleAxis: {},
  radiusAxis: {},
  series: [{ type: 'bar', coordinateSystem: 'polar', data: [1] }],
}
const PARALLEL = { parallel: {}, parallelAxis: [{ dim: 0 }], series: [{ type: 'parallel', data: [[1]] }] }
const RADAR = { radar: { indicator: [{ name: 'a' }] }, series: [{ type: 'radar', data: [{ value: [1] }] }] }
const SINGLE = { singleAxis: { type: 'time' }, series: [{ type: 'themeRiver', data: [['2024-01-01', 1, 'a']] }] }
// A one-square map, registered under this name before any chart is built.
export const SAMPLE_MAP = 'sample'

// name: file name and, unless `member` says otherwise, the top-level option
// member; declaration: the exported record type when the member's own type
// covers more than the document (the two visual maps); global: a member of the
// whole option rather than a component.
export const COMPONENT_DOCUMENTS = [
  { name: 'angleAxis', setup: POLAR },
  { name: 'axisPointer', setup: { axisPointer: {} } },
  { name: 'brush', setup: { ...CARTESIAN, brush: {}, series: [{ type: 'line', data: [1] }] } },
  { name: 'calendar', setup: { calendar: { range: '2024' } } },
  {
    name: 'continuous',
    member: 'visualMap',
    declaration: 'ContinousVisualMapOption',
    setup: { visualMap: { type: 'continuous' } },
  },
  { name: 'geo', setup: { geo: { map: SAMPLE_MAP } } },
  { name: 'graphic', setup: { graphic: { elements: [] } } },
  { name: 'grid', setup: { ...CARTESIAN, grid: {} } },
  { name: 'legend', setup: { legend: {} } },
  { name: 'parallel', setup: PARALLEL },
  { name: 'parallelAxis', setup: PARALLEL },
  {
    name: 'piecewise',
    member: 'visualMap',
    declaration: 'PiecewiseVisualMapOption',
    setup: { visualMap: { type: 'piecewise' } },
  },
  { name: 'polar', setup: POLAR },
  { name: 'radar', setup: RADAR },
  { name: 'radiusAxis', setup: POLAR },
  { name: 'singleAxis', setup: SINGLE },
  { name: 'textStyle', global: true, setup: {} },
  { name: 'timeline', setup: { baseOption: { timeline: { data: ['a'] } }, options: [{}] } },
  { name: 'title', setup: { title: {} } },
  { name: 'tooltip', setup: { tooltip: {} } },
  { name: 'xAxis', setup: CARTESIAN },
  { name: 'yAxis', setup: CARTESIAN },
]

const onCartesian = (type, data = [1]) => ({ ...CARTESIAN, series: [{ type, data }] })
export const SERIES_DOCUMENTS = [
  { name: 'bar', setup: onCartesian('bar') },
  { name: 'boxplot', setup: onCartesian('boxplot', [[1, 2, 3, 4, 5]]) },
  { name: 'candlestick', setup: onCartesian('candlestick', [[1, 2, 3, 4]]) },
  { name: 'custom', setup: { ...CARTESIAN, series: [{ type: 'custom', renderItem: () => null, data: [1] }] } },
  { name: 'effectScatter', setup: onCartesian('effectScatter') },
  { name: 'funnel', setup: { series: [{ type: 'funnel', data: [{ value: 1 }] }] } },
  { name: 'gauge', setup: { series: [{ type: 'gauge', data: [{ value: 1 }] }] } },
  { name: 'graph', setup: { series: [{ type: 'graph', data: [{ name: 'a' }] }] } },
  { name: 'heatmap', setup: { ...onCartesian('heatmap', [[0, 0, 1]]), visualMap: { min: 0, max: 1 } } },
  { name: 'line', setup: onCartesian('line') },
  { name: 'lines', setup: { ...CARTESIAN, series: [{ type: 'lines', coordinateSystem: 'cartesian2d', data: [] }] } },
  { name: 'map', setup: { series: [{ type: 'map', map: SAMPLE_MAP, data: [] }] } },
  { name: 'parallel', setup: PARALLEL },
  { name: 'pictorialBar', setup: onCartesian('pictorialBar') },
  { name: 'pie', setup: { series: [{ type: 'pie', data: [1] }] } },
  { name: 'radar', setup: RADAR },
  {
    name: 'sankey',
    setup: {
      series: [
        { type: 'sankey', data: [{ name: 'a' }, { name: 'b' }], links: [{ source: 'a', target: 'b', value: 1 }] },
      ],
    },
  },
  { name: 'scatter', setup: onCartesian('scatter') },
  { name: 'sunburst', setup: { series: [{ type: 'sunburst', data: [{ name: 'a', value: 1 }] }] } },
  { name: 'themeRiver', setup: SINGLE },
  { name: 'tree', setup: { series: [{ type: 'tree', data: [{ name: 'a' }] }] } },
  { name: 'treemap', setup: { series: [{ type: 'treemap', data: [{ name: 'a', value: 1 }] }] } },
]

// Our own document for the Baidu map member: the library declares nothing for it.
export const BMAP_DOCUMENT = {
  center: { desc: '地图中心坐标' },
  zoom: { desc: '地图缩放等级', uiControl: { type: 'number', default: '14', min: '0', max: '19', step: '1' } },
  roam: { desc: '允许地图缩放或平移', uiControl: { type: 'boolean' } },
}
