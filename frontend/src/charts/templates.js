// The palette's chart templates, in palette order. Options are plain
// chart-library options; pictures are rendered from them at build time.
import { HONG_KONG_DISTRICTS } from './hongKong.js'

const WEEK = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']
const grid = () => ({ top: '20%', bottom: '20%' })
const axes = () => ({
  xAxis: [{ type: 'category', data: [...WEEK] }],
  yAxis: [{ type: 'value' }],
  grid: grid(),
})
const horizontal = () => ({
  xAxis: [{ type: 'value' }],
  yAxis: [{ type: 'category', data: [...WEEK] }],
  grid: grid(),
})
const SERIES_A = [120, 200, 150, 80, 70, 110, 130]
const SERIES_B = [60, 90, 120, 140, 100, 80, 95]
const PIE_ITEMS = [
  { value: 1048, name: 'Search' },
  { value: 735, name: 'Direct' },
  { value: 580, name: 'Email' },
  { value: 484, name: 'Union' },
  { value: 300, name: 'Video' },
]
const bmap = (center = [116.46, 39.92], zoom = 10) => ({ center, zoom, roam: true })
const HOURS = [
  '12a',
  ...Array.from({ length: 11 }, (_, i) => `${i + 1}a`),
  '12p',
  ...Array.from({ length: 11 }, (_, i) => `${i + 1}p`),
]
const DAYS = ['Saturday', 'Friday', 'Thursday', 'Wednesday', 'Tuesday', 'Monday', 'Sunday']

// One fixed polygon near the base map's centre, in the series colour.
function samplePolygon(params, api) {
  const ring = [
    [116.38, 39.96],
    [116.52, 39.97],
    [116.55, 39.88],
    [116.41, 39.86],
  ]
  return {
    type: 'polygon',
    shape: { points: ring.map((p) => api.coord(p)) },
    style: { fill: api.visual('color'), stroke: 'white' },
  }
}

const NOTES = [
  '按住 Ctrl 拖入字段时，会替换该绑定已有的字段。',
  '多个字段拖到同一个数据系列时，formatter 函数可以通过 value[0] … value[n] 读取各列。',
  '地图类图表需要在内部属性中配置百度地图密钥（浏览器端类型的密钥）。',
]

function help(name, made, drops) {
  return [
    `## ${name}`,
    '',
    ...made.map((m) => `- [x] ${m}`),
    '',
    ...drops.map((d) => `- [ ] ${d}`),
    '',
    '```text',
    ...NOTES,
    '```',
    '',
  ].join('\n')
}

function template(id, name, option, made, drops) {
  return { id, name, message: `${name} 双击查看完整帮助`, option, help: help(name, made, drops) }
}

const AXES_MADE = ['添加横坐标抽和纵坐标抽', '添加网格']
const AXIS_DROPS = ['把类目字段拖到横坐标抽上', '把数值字段拖到数据系列上']

const TEMPLATES = [
  template(
    '741fef90-a46b-4cdc-9995-07515af1db31',
    '空白图',
    { series: [] },
    ['空白选项，不含任何坐标和系列'],
    ['先在内部属性中添加坐标系统和数据系列'],
  ),
  template(
    '1E51ACC7-9E58-4704-BF1B-1142A07BAE3E',
    '基础折线图',
    { ...axes(), series: [{ type: 'line', data: [...SERIES_A] }] },
    [...AXES_MADE, '添加一个折线图系列'],
    AXIS_DROPS,
  ),
  template(
    '9cb49149-c520-4f53-a69e-4423e963f3d2',
    '堆积折线图',
    {
      ...axes(),
      series: [
        { type: 'line', stack: 'Total', data: [...SERIES_A] },
        { type: 'line', stack: 'Total', data: [...SERIES_B] },
      ],
    },
    [...AXES_MADE, '添加两个折线图系列，stack 为 Total'],
    ['把类目字段拖到横坐标抽上', '把数值字段分别拖到两个折线图系列上'],
  ),
  template(
    '9b1a3b1a-78ed-4308-9d7c-aae1e731248d',
    '基础面积图',
    { ...axes(), series: [{ type: 'line', areaStyle: {}, data: [...SERIES_A] }] },
    [...AXES_MADE, '添加一个带 areaStyle 的折线图系列'],
    AXIS_DROPS,
  ),
  template(
    '586e65fd-aed4-42ab-a797-271f578d7f5e',
    '堆积面积图',
    {
      ...axes(),
      series: [
        { type: 'line', stack: 'Total', areaStyle: {}, data: [...SERIES_A] },
        { type: 'line', stack: 'Total', areaStyle: {}, data: [...SERIES_B] },
      ],
    },
    [...AXES_MADE, '添加两个堆积的面积系列'],
    ['把类目字段拖到横坐标抽上', '把数值字段分别拖到两个系列上'],
  ),
  template(
    'f58cb5f2-ede3-4923-8fd2-65e5ef28641d',
    '基础柱状图',
    { ...axes(), series: [{ type: 'bar', data: [...SERIES_A] }] },
    [...AXES_MADE, '添加一个柱状图系列'],
    AXIS_DROPS,
  ),
  template(
    '1885c347-816b-4d9f-8f23-e80ad3e7c5b2',
    '堆积柱状图',
    {
      ...axes(),
      series: [
        { type: 'bar', stack: 'total', data: [...SERIES_A] },
        { type: 'bar', stack: 'total', data: [...SERIES_B] },
      ],
    },
    [...AXES_MADE, '添加两个柱状图系列，stack 为 total'],
    ['把类目字段拖到横坐标抽上', '把数值字段分别拖到两个柱状图系列上'],
  ),
  template(
    'db94cd1c-f811-494f-9803-fc0a57d5df0b',
    '水平柱状图',
    { ...horizontal(), series: [{ type: 'bar', data: [...SERIES_A] }] },
    ['横坐标抽为数值，纵坐标抽为类目', '添加一个柱状图系列'],
    ['把类目字段拖到纵坐标抽上', '把数值字段拖到数据系列上'],
  ),
  template(
    '5c1631ea-7831-4788-a132-c866f20c7548',
    '水平堆积柱状图',
    {
      ...horizontal(),
      series: [
        { type: 'bar', stack: 'total', data: [...SERIES_A] },
        { type: 'bar', stack: 'total', data: [...SERIES_B] },
      ],
    },
    ['横坐标抽为数值，纵坐标抽为类目', '添加两个堆积柱状图系列'],
    ['把类目字段拖到纵坐标抽上', '把数值字段分别拖到两个系列上'],
  ),
  template(
    '00de94ff-ecda-4231-acde-f49e8777933d',
    '饼图',
    { series: [{ type: 'pie', data: PIE_ITEMS.map((d) => ({ ...d })) }] },
    ['添加一个饼图系列'],
    ['先拖数值字段，再拖名称字段到饼图系列上'],
  ),
  template(
    'ba2fafed-516f-48ce-b5e4-0925196edbf7',
    '环形饼图',
    { series: [{ type: 'pie', radius: ['40%', '70%'], data: PIE_ITEMS.map((d) => ({ ...d })) }] },
    ['添加一个饼图系列', '设置 radius 为 ["40%", "70%"]'],
    ['先拖数值字段，再拖名称字段到饼图系列上'],
  ),
  template(
    '3bb52213-654f-4bfc-b749-1bb7b698036a',
    '南丁格尔玫瑰图',
    {
      series: [
        {
          type: 'pie',
          radius: '70%',
          center: ['50%', '50%'],
          roseType: 'area',
          data: [40, 38, 32, 30, 28, 26, 22, 18].map((value, i) => ({ value, name: `rose ${i + 1}` })),
        },
      ],
    },
    ['添加一个饼图系列', '设置 roseType 为 area'],
    ['先拖数值字段，再拖名称字段到饼图系列上'],
  ),
  template(
    '1782ebf9-589d-426c-b37f-9c4f5f8e7274',
    '极坐标柱状图',
    {
      polar: { radius: [30, '80%'] },
      radiusAxis: {},
      angleAxis: { type: 'category', data: ['a', 'b', 'c', 'd'] },
      series: [{ type: 'bar', coordinateSystem: 'polar', data: [2, 1.2, 2.4, 3.6] }],
    },
    ['添加极坐标系、径向抽和角度抽', '添加一个 polar 上的柱状图系列'],
    ['把类目字段拖到极坐标角度抽上', '把数值字段拖到数据系列上'],
  ),
  template(
    '643a5985-d595-4163-955d-b4cd1b212083',
    '极坐标柱状环形图',
    {
      polar: { radius: [30, '80%'] },
      angleAxis: {},
      radiusAxis: { type: 'category', data: ['a', 'b', 'c', 'd'] },
      series: [{ type: 'bar', coordinateSystem: 'polar', data: [2, 1.2, 2.4, 3.6] }],
    },
    ['添加极坐标系、径向抽和角度抽', '类目放在径向抽上'],
    ['把类目字段拖到极坐标径向抽上', '把数值字段拖到数据系列上'],
  ),
  template(
    '3a2c1a57-66c8-4ae1-80b2-7866d68e415e',
    '极坐标柱状堆积图',
    {
      angleAxis: { type: 'category', data: [...WEEK] },
      radiusAxis: {},
      polar: {},
      series: ['A', 'B', 'C'].map((name, i) => ({
        type: 'bar',
        coordinateSystem: 'polar',
        name,
        stack: 'a',
        emphasis: { focus: 'series' },
        data: SERIES_A.map((v) => (v / 40) * (i + 1)),
      })),
    },
    ['添加极坐标系', '添加三个堆积的柱状图系列 A、B、C'],
    ['把类目字段拖到极坐标角度抽上', '把数值字段分别拖到三个系列上'],
  ),
  template(
    '8a5dcc6b-0aa4-40f6-8323-d6ee3e18c59c',
    '极坐标柱状状环堆积图',
    {
      angleAxis: {},
      radiusAxis: { type: 'category', data: ['Mon', 'Tue', 'Wed', 'Thu'], z: 10 },
      polar: {},
      series: ['A', 'B', 'C'].map((name, i) => ({
        type: 'bar',
        coordinateSystem: 'polar',
        name,
        stack: 'a',
        data: [1, 2, 3, 4].map((v) => v * (i + 1)),
      })),
    },
    ['添加极坐标系，类目放在径向抽上', '添加三个堆积的柱状图系列'],
    ['把类目字段拖到极坐标径向抽上', '把数值字段分别拖到三个系列上'],
  ),
  template(
    'f0dd12cd-0bcb-47ab-a94e-ade76cbb56af',
    '极坐标散点图',
    {
      polar: {},
      angleAxis: { type: 'category', data: [...HOURS], splitLine: { show: true } },
      radiusAxis: { type: 'category', data: [...DAYS] },
      series: [
        {
          type: 'scatter',
          coordinateSystem: 'polar',
          symbolSize: function (val) {
            return val[2] * 2
          },
          data: [
            [0, 0, 5],
            [3, 1, 8],
            [7, 2, 3],
            [11, 3, 10],
            [15, 4, 6],
            [19, 5, 9],
            [22, 6, 4],
          ],
        },
      ],
    },
    ['添加极坐标系，角度抽为 24 小时，径向抽为 7 天', 'symbolSize 取每项的第三个值'],
    ['依次把小时、星期、数值三个字段拖到散点系列上'],
  ),
  template(
    'b8563795-6f32-4f8c-a14a-06b93fa93435',
    '散点图',
    {
      xAxis: [{ type: 'category' }],
      yAxis: [{ type: 'value' }],
      grid: grid(),
      series: [
        {
          type: 'scatter',
          data: [
            ['a', 10, 1],
            ['b', 20, 2],
            ['c', 15, 3],
            ['d', 30, 4],
            ['e', 25, 5],
          ],
        },
      ],
    },
    ['添加类目横坐标抽和数值纵坐标抽', '添加一个散点图系列'],
    ['依次把类目、数值字段拖到散点系列上'],
  ),
  template(
    '8c798693-672f-4a5a-8cd1-107151ada9ba',
    '单抽坐标图',
    {
      singleAxis: { type: 'category', data: ['a', 'b', 'c', 'd', 'e'] },
      series: [
        {
          type: 'scatter',
          coordinateSystem: 'singleAxis',
          symbolSize: function (val) {
            return val[1]
          },
          itemStyle: {
            color: function (p) {
              return p.value[1] > 10 ? 'red' : 'green'
            },
          },
          data: [
            ['a', 8],
            ['b', 14],
            ['c', 20],
            ['d', 6],
            ['e', 12],
          ],
        },
      ],
    },
    ['添加单坐标抽', '散点大小取数值，大于 10 为红色，否则为绿色'],
    ['把类目字段拖到单坐标抽上', '依次把名称、数值字段拖到散点系列上'],
  ),
  template(
    'd6f4f906-9539-4a28-b03e-486de2f0876c',
    '仪表盘',
    { series: [{ type: 'gauge', progress: { show: true }, data: [50] }] },
    ['添加一个仪表盘系列', '打开进度条'],
    ['先拖数值字段，再拖名称字段到仪表盘系列上（只取第一行）'],
  ),
  template(
    'de5415ca-2c0d-4700-87ce-12ef2955a344',
    '雷达图',
    {
      radar: { indicator: ['A', 'B', 'C', 'D', 'E', 'F'].map((name) => ({ name, max: 100 })) },
      series: [{ type: 'radar', data: [{ value: [80, 50, 70, 90, 60, 40] }] }],
    },
    ['添加雷达图坐标，指示器 A 到 F', '添加一个雷达图系列'],
    ['把指示器名称字段拖到雷达图坐标上', '把数值字段拖到雷达图系列上'],
  ),
  template(
    '9d6749b8-6ac3-4f88-8cc8-e78952c67239',
    '盒须图',
    {
      xAxis: [{ type: 'category', data: ['A', 'B', 'C'] }],
      yAxis: [{ type: 'value' }],
      grid: grid(),
      series: [
        {
          type: 'boxplot',
          data: [
            [10, 20, 30, 40, 50],
            [15, 25, 35, 45, 55],
            [5, 18, 28, 38, 60],
          ],
        },
      ],
    },
    ['添加横坐标抽和纵坐标抽', '添加一个盒须图系列，每项五个数'],
    ['把类目字段拖到横坐标抽上', '依次把最小值、下四分位、中位数、上四分位、最大值拖到系列上'],
  ),
  template(
    '0c79ae07-91ef-4a17-adaa-6e70c7fbf152',
    'K线图',
    {
      ...axes(),
      series: [
        {
          type: 'candlestick',
          data: [
            [20, 34, 10, 38],
            [40, 35, 30, 50],
            [31, 38, 33, 44],
            [38, 15, 5, 42],
            [15, 28, 12, 30],
            [28, 36, 25, 40],
            [36, 30, 28, 39],
          ],
        },
      ],
    },
    [...AXES_MADE, '添加一个 K 线图系列，每项为开盘、收盘、最低、最高'],
    ['把日期字段拖到横坐标抽上', '依次把开盘、收盘、最低、最高字段拖到系列上'],
  ),
  template(
    '2caf407d-c219-4780-a66a-4f53ddd52421',
    '漏斗图',
    {
      series: [
        {
          type: 'funnel',
          data: [60, 40, 20, 80, 100].map((value, i) => ({
            value,
            name: ['Visit', 'Inquiry', 'Order', 'Click', 'Show'][i],
          })),
        },
      ],
    },
    ['添加一个漏斗图系列'],
    ['先拖数值字段，再拖名称字段到漏斗图系列上'],
  ),
  template(
    '48088e85-a412-4140-9bd9-56b2f7f93154',
    '主题河流图',
    {
      singleAxis: { type: 'category', data: ['1', '2', '3', '4', '5', '6'] },
      series: [
        {
          type: 'themeRiver',
          data: ['1', '2', '3', '4', '5', '6'].flatMap((x, i) => [
            [x, 10 + i * 3, 'A'],
            [x, 20 - i * 2, 'B'],
            [x, 12 + (i % 3) * 4, 'C'],
          ]),
        },
      ],
    },
    ['添加单坐标抽', '添加一个主题河流系列'],
    ['依次把横坐标、数值、系列名称三个字段拖到系列上'],
  ),
  template(
    'c9ea4933-c5a0-4432-9156-ca0cb7a8fd61',
    '笛卡尔坐标系上的热力图',
    {
      xAxis: [{ type: 'category', data: ['a', 'b', 'c'] }],
      yAxis: [{ type: 'category', data: [1, 2, 3] }],
      grid: grid(),
      visualMap: { min: 0, max: 10, calculable: true, orient: 'horizontal', left: 'center' },
      series: [
        {
          type: 'heatmap',
          data: [
            [0, 0, 5],
            [0, 1, 1],
            [0, 2, 0],
            [1, 0, 7],
            [1, 1, 3],
            [1, 2, 10],
            [2, 0, 2],
            [2, 1, 8],
            [2, 2, 4],
          ],
        },
      ],
    },
    ['添加类目横坐标抽和纵坐标抽', '添加连续映射', '添加一个热力图系列'],
    ['依次把横坐标、纵坐标、数值字段拖到热力图系列上'],
  ),
  template(
    '71a7a7a2-99c3-4575-bc03-4c1706a5f39b',
    '地图路径图',
    {
      bmap: bmap(),
      series: [
        {
          type: 'lines',
          coordinateSystem: 'bmap',
          polyline: true,
          lineStyle: { color: 'red', width: 3 },
          data: [
            {
              name: '线路1',
              coords: [
                [116.35, 39.95],
                [116.42, 39.93],
                [116.5, 39.9],
              ],
            },
            {
              name: '线路2',
              coords: [
                [116.4, 39.85],
                [116.45, 39.9],
                [116.52, 39.98],
              ],
            },
          ],
        },
      ],
    },
    ['添加百度地图', '添加一个 bmap 上的路径图系列'],
    ['依次把经度、纬度、线路名称字段拖到路径图系列上；经纬度都为 0 的行开始新线路'],
  ),
  template(
    'c163399d-06b8-436a-b620-070a87947201',
    '地图散点',
    {
      bmap: bmap(),
      series: [
        {
          type: 'scatter',
          coordinateSystem: 'bmap',
          data: [
            [116.4, 39.9, 10],
            [116.5, 39.95, 20],
          ],
        },
        {
          type: 'effectScatter',
          coordinateSystem: 'bmap',
          data: [
            [116.35, 39.88, 15],
            [116.45, 40.0, 25],
          ],
        },
        {
          type: 'custom',
          coordinateSystem: 'bmap',
          renderItem: samplePolygon,
          animation: false,
          silent: true,
          data: [0],
        },
      ],
    },
    ['添加百度地图', '添加散点、漪特散点和一个自定义多边形系列'],
    ['依次把经度、纬度、数值字段拖到散点系列上', '可以在专用属性中导入 KML 图层'],
  ),
  template(
    'efcabf75-68a7-4941-8208-c0fd38a8aa64',
    '地图热力图',
    {
      bmap: bmap([120.13066322374, 30.240018034923], 14),
      visualMap: {
        show: false,
        top: 'top',
        min: 0,
        max: 5,
        calculable: true,
        inRange: { color: ['blue', 'blue', 'green', 'yellow', 'red'] },
      },
      series: [
        {
          type: 'heatmap',
          coordinateSystem: 'bmap',
          data: [
            [120.13, 30.24, 3],
            [120.131, 30.241, 5],
            [120.129, 30.239, 2],
            [120.132, 30.238, 4],
          ],
        },
      ],
    },
    ['添加百度地图', '添加隐藏的连续映射', '添加一个 bmap 上的热力图系列'],
    ['依次把经度、纬度、数值字段拖到热力图系列上'],
  ),
  template(
    '68ddd844-d023-405e-94e2-88e55a135eb3',
    'GEOJSON热力图',
    {
      visualMap: {
        show: false,
        min: 800,
        max: 50000,
        type: 'continuous',
        realtime: false,
        calculable: true,
        inRange: { color: ['lightskyblue', 'yellow', 'orangered'] },
      },
      series: [
        {
          type: 'map',
          map: 'map',
          roam: true,
          label: { show: true },
          data: HONG_KONG_DISTRICTS.map((name, i) => ({ name, value: 800 + ((i * 7919) % 49000) })),
        },
      ],
    },
    ['使用内置的香港 18 区地图', '添加连续映射和一个地图系列'],
    ['先拖区域名称字段，再拖数值字段到地图系列上', '可以在专用属性中换成自己的 GeoJSON 文件'],
  ),
  template(
    '472a9015-c131-44b5-88da-41dbc172a1c2',
    'GEOJSON散点图',
    {
      geo: { map: 'map', roam: true },
      series: [
        {
          type: 'scatter',
          coordinateSystem: 'geo',
          data: [
            [114.17, 22.32, 10],
            [114.02, 22.44, 20],
          ],
        },
        {
          type: 'effectScatter',
          coordinateSystem: 'geo',
          data: [
            [114.26, 22.36, 15],
            [113.95, 22.28, 25],
          ],
        },
      ],
    },
    ['使用内置的香港 18 区地图作为地理坐标系', '添加散点和漪特散点系列'],
    ['依次把经度、纬度、数值字段拖到散点系列上'],
  ),
  template(
    'f37687e4-c20e-4bfc-8c5d-5c659154118d',
    'GEOJSON路径图',
    {
      geo: { map: 'map', roam: true },
      series: [
        {
          type: 'lines',
          coordinateSystem: 'geo',
          polyline: true,
          lineStyle: { color: 'red', width: 3 },
          data: [
            {
              name: '线路1',
              coords: [
                [114.0, 22.44],
                [114.2, 22.3],
              ],
            },
          ],
        },
      ],
    },
    ['使用内置的香港 18 区地图作为地理坐标系', '添加一个路径图系列'],
    ['依次把经度、纬度、线路名称字段拖到路径图系列上'],
  ),
]

export const CHART_TEMPLATES = TEMPLATES

export function findTemplate(id) {
  return TEMPLATES.find((t) => t.id === id)
}

export function filterTemplates(text) {
  return text ? TEMPLATES.filter((t) => t.message.includes(text)) : TEMPLATES
}

export function templatePicture(id) {
  return `webp/${id}.svg`
}
