// Every component type in one table: its label, its icon in the layers
// list, size, content defaults, the properties the style boards edit (with
// their editors and titles) and which renderer draws it.
import { defaultGroupStyle, defaultOuterStyle } from './records.js'
import { newId } from './ids.js'
import { COLOUR, SWITCH, TEXT, file, list, number, property } from './properties.js'

const textStyle = () => ({
  fontfamily: 'sans-serif',
  fontSize: 24,
  fontWeight: 'normal',
  fontStyle: 'normal',
})

// A short clip the program carries, so a new video shows something.
export const SAMPLE_VIDEO = 'video/sample.webm'

const BORDER_STYLES = ['none', 'dotted', 'dashed', 'solid', 'double']
const SIDES = [
  ['Top', '上'],
  ['Bottom', '下'],
  ['Left', '左'],
  ['Right', '右'],
]
const CORNERS = [
  ['TopLeft', '左上'],
  ['TopRight', '右上'],
  ['BottomLeft', '左下'],
  ['BottomRight', '右下'],
]

// The outer style of every type, in the record's order; displayMode is not
// the user's to edit.
export const OUTER_PROPERTIES = [
  property('top', '组件顶部距离', number()),
  property('left', '组件左边距离', number()),
  property('width', '组件宽度', number({ min: 0 })),
  property('height', '组件高度', number({ min: 0 })),
  property('backgroundColor', '组件背景颜色', COLOUR),
  property('rotate', '组件选择角度', number()),
  ...SIDES.map(([side, name]) => property(`border${side}Color`, `组件${name}边框颜色`, COLOUR)),
  ...SIDES.map(([side, name]) => property(`border${side}Style`, `组件${name}边框样式`, list(BORDER_STYLES))),
  ...SIDES.map(([side, name]) => property(`border${side}Width`, `组件${name}边框宽度`, TEXT)),
  ...CORNERS.map(([corner, name]) => property(`border${corner}Radius`, `组件${name}角圆角`, TEXT)),
  property('opacity', '组件透明度', number({ min: 0, max: 1, step: 0.1 })),
  property('zIndex', '组件堆叠顺序', number()),
]

// Components that show sheet data may set how old it may grow before the
// screen marks it (seconds; 0 or none: never). Optional member.
const DATA_OUTER_PROPERTIES = [
  ...OUTER_PROPERTIES,
  property('maxAge', '数据最长时效（秒，0 为不检查）', number({ min: 0 })),
]

const FONT_FAMILIES = ['sans-serif', 'serif', 'monospace', 'Arial', 'Courier New', 'Microsoft YaHei']
const FONT_STYLES = ['normal', 'italic', 'oblique']
const FONT_WEIGHTS = [
  'normal',
  'bold',
  'bolder',
  'lighter',
  ...Array.from({ length: 10 }, (_, i) => String((i + 1) * 100)),
]

const COLOUR_PROPERTY = property('color', '前景颜色', COLOUR)
const REMOTE_PROPERTY = property('styleFlag', '远程更新', SWITCH)
const TEXT_STYLE_PROPERTIES = [
  property('fontfamily', '字体名称', list(FONT_FAMILIES)),
  property('fontSize', '字体大小', number({ min: 0 })),
  property('fontWeight', '字体粗细', list(FONT_WEIGHTS)),
  property('fontStyle', '字体风格', list(FONT_STYLES)),
]

export const COMPONENT_TYPES = {
  KaLabel: {
    icon: 'text_fields',
    outerProperties: DATA_OUTER_PROPERTIES,
    typeName: '文本',
    size: [80, 20],
    innerDefaults: () => ({
      color: 'white',
      text: '文本',
      vertical: false,
      styleFlag: false,
      ...textStyle(),
      list: [],
    }),
    innerProperties: [
      COLOUR_PROPERTY,
      property('text', '文本内容', TEXT),
      property('vertical', '垂直显示', SWITCH),
      REMOTE_PROPERTY,
      ...TEXT_STYLE_PROPERTIES,
    ],
    renderer: () => import('../renderers/KaLabel.vue'),
  },
  KaImage: {
    icon: 'image',
    outerProperties: OUTER_PROPERTIES,
    typeName: '图片',
    size: [200, 80],
    innerDefaults: () => ({ text: '', vertical: false, styleFlag: false, list: [] }),
    innerProperties: [
      property('text', '选择图片', file('*.jpg;*.png')),
      property('vertical', '是否平埔', SWITCH),
      REMOTE_PROPERTY,
    ],
    renderer: () => import('../renderers/KaImage.vue'),
  },
  KaAudio: {
    icon: 'audiotrack',
    outerProperties: OUTER_PROPERTIES,
    typeName: '声音',
    size: [80, 20],
    innerDefaults: () => ({ color: 'white', text: '', styleFlag: false, list: [] }),
    innerProperties: [COLOUR_PROPERTY, property('text', '选择声音', file('*.mp3')), REMOTE_PROPERTY],
    renderer: () => import('../renderers/KaAudio.vue'),
  },
  KaVideo: {
    icon: 'movie',
    outerProperties: OUTER_PROPERTIES,
    typeName: '视频',
    size: [200, 80],
    innerDefaults: () => ({ text: SAMPLE_VIDEO, vertical: false, styleFlag: false, list: [] }),
    innerProperties: [
      property('text', '选择视频', file('*.webm;*.mp4')),
      property('vertical', '自动播放', SWITCH),
      REMOTE_PROPERTY,
    ],
    renderer: () => import('../renderers/KaVideo.vue'),
  },
  KaFile: {
    icon: 'description',
    outerProperties: OUTER_PROPERTIES,
    typeName: '文件',
    size: [80, 20],
    innerDefaults: () => ({ color: 'white', text: '文件名称.txt', styleFlag: false, ...textStyle(), list: [] }),
    innerProperties: [
      COLOUR_PROPERTY,
      property('text', '选择文件', file('*.*')),
      REMOTE_PROPERTY,
      ...TEXT_STYLE_PROPERTIES,
    ],
    renderer: () => import('../renderers/KaFile.vue'),
  },
  KaEmpty: {
    icon: 'crop_square',
    outerProperties: OUTER_PROPERTIES,
    typeName: '白板',
    size: [200, 80],
    outerDefaults: { backgroundColor: 'rgba(255,255,255,0.05)' },
    innerDefaults: () => ({ list: [] }),
    innerProperties: [],
    renderer: () => import('../renderers/KaEmpty.vue'),
  },
  KaData: {
    icon: 'table_chart',
    outerProperties: DATA_OUTER_PROPERTIES,
    typeName: '表格',
    size: [500, 160],
    innerDefaults: () => ({ color: 'white', ...textStyle(), list: [] }),
    innerProperties: [COLOUR_PROPERTY, ...TEXT_STYLE_PROPERTIES],
    renderer: () => import('../renderers/KaData.vue'),
  },
  KaSVGIcon: {
    icon: 'star',
    outerProperties: DATA_OUTER_PROPERTIES,
    typeName: '图标',
    size: [26, 26],
    innerDefaults: () => ({ color: 'white', styleFlag: false, list: [] }),
    innerProperties: [COLOUR_PROPERTY, REMOTE_PROPERTY],
    renderer: () => import('../renderers/KaSVGIcon.vue'),
  },
  KaGroup: {
    icon: 'folder',
    outerProperties: OUTER_PROPERTIES,
    typeName: '组',
    size: [0, 0],
    innerDefaults: () => ({ list: [] }),
    innerProperties: [],
    renderer: () => import('../renderers/KaGroup.vue'),
  },
  KaChart: {
    icon: 'insert_chart',
    outerProperties: DATA_OUTER_PROPERTIES,
    typeName: '图表',
    size: [200, 100],
    innerDefaults: () => ({ list: [] }),
    // Charts are edited by the chart editor, which declares their editors.
    innerProperties: [],
    renderer: () => import('../renderers/KaChart.vue'),
  },
}

// What the palette's "基础组件" section offers, in its order.
export const PALETTE_TYPES = ['KaLabel', 'KaImage', 'KaAudio', 'KaVideo', 'KaFile', 'KaEmpty', 'KaData']

export function emptyChartStyle(option = { series: [] }) {
  return {
    type: 'line',
    style: option,
    coorNameList: [],
    dataNameList: [],
    otherNameList: [],
    chartCoorList: {},
    chartSeriesList: [],
  }
}

// A component record with its type's defaults. Icons are KaSVGIcon
// components whose name is the icon's name.
export function createComponent(type, { iconName, chartOption, id = newId() } = {}) {
  const def = COMPONENT_TYPES[type]
  if (!def) throw new Error(`unknown component type ${type}`)
  const style = { ...defaultOuterStyle(), ...def.outerDefaults, width: def.size[0], height: def.size[1] }
  return {
    id,
    name: type === 'KaSVGIcon' ? iconName : type,
    component: type,
    typeName: def.typeName,
    customName: def.typeName,
    innerStyle: def.innerDefaults(),
    style,
    groupStyle: defaultGroupStyle(),
    components: [],
    chartStyle: type === 'KaChart' ? emptyChartStyle(chartOption) : undefined,
  }
}

export function typeOf(component) {
  return COMPONENT_TYPES[component.component]
}
