// Every component type in one table: its label, size, content defaults,
// how its inner style is edited and which renderer draws it.
import { defaultGroupStyle, defaultOuterStyle } from './records.js'
import { newId } from './ids.js'

const textStyle = () => ({
  fontfamily: 'sans-serif',
  fontSize: 24,
  fontWeight: 'normal',
  fontStyle: 'normal',
})

// No sample video ships with the program: a new video is empty until a file
// is picked.
export const SAMPLE_VIDEO = ''

export const COMPONENT_TYPES = {
  KaLabel: {
    typeName: '文本',
    size: [80, 20],
    inner: () => ({
      color: 'white',
      text: '文本',
      vertical: false,
      styleFlag: false,
      ...textStyle(),
      list: [],
    }),
    textTitle: '文本内容',
    verticalTitle: '垂直显示',
    acceptsField: true,
    renderer: () => import('../renderers/KaLabel.vue'),
  },
  KaImage: {
    typeName: '图片',
    size: [200, 80],
    inner: () => ({ text: '', vertical: false, styleFlag: false, list: [] }),
    textTitle: '选择图片',
    verticalTitle: '是否平埔',
    filePattern: '*.jpg;*.png',
    renderer: () => import('../renderers/KaImage.vue'),
  },
  KaAudio: {
    typeName: '声音',
    size: [80, 20],
    inner: () => ({ color: 'white', text: '', styleFlag: false, list: [] }),
    textTitle: '选择声音',
    filePattern: '*.mp3',
    renderer: () => import('../renderers/KaAudio.vue'),
  },
  KaVideo: {
    typeName: '视频',
    size: [200, 80],
    inner: () => ({ text: SAMPLE_VIDEO, vertical: false, styleFlag: false, list: [] }),
    textTitle: '选择视频',
    verticalTitle: '自动播放',
    filePattern: '*.webm;*.mp4',
    renderer: () => import('../renderers/KaVideo.vue'),
  },
  KaFile: {
    typeName: '文件',
    size: [80, 20],
    inner: () => ({ color: 'white', text: '文件名称.txt', styleFlag: false, ...textStyle(), list: [] }),
    textTitle: '选择文件',
    filePattern: '*.*',
    renderer: () => import('../renderers/KaFile.vue'),
  },
  KaEmpty: {
    typeName: '白板',
    size: [200, 80],
    outer: { backgroundColor: 'rgba(255,255,255,0.05)' },
    inner: () => ({ list: [] }),
    renderer: () => import('../renderers/KaEmpty.vue'),
  },
  KaData: {
    typeName: '表格',
    size: [500, 160],
    inner: () => ({ color: 'white', ...textStyle(), list: [] }),
    acceptsField: true,
    renderer: () => import('../renderers/KaData.vue'),
  },
  KaSVGIcon: {
    typeName: '图标',
    size: [26, 26],
    inner: () => ({ color: 'white', styleFlag: false, list: [] }),
    acceptsField: true,
    renderer: () => import('../renderers/KaSVGIcon.vue'),
  },
  KaGroup: {
    typeName: '组',
    size: [0, 0],
    inner: () => ({ list: [] }),
    renderer: () => import('../renderers/KaGroup.vue'),
  },
  KaChart: {
    typeName: '图表',
    size: [200, 100],
    inner: () => ({ list: [] }),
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
  const style = { ...defaultOuterStyle(), ...def.outer, width: def.size[0], height: def.size[1] }
  return {
    id,
    name: type === 'KaSVGIcon' ? iconName : type,
    component: type,
    typeName: def.typeName,
    customName: def.typeName,
    innerStyle: def.inner(),
    style,
    groupStyle: defaultGroupStyle(),
    components: [],
    chartStyle: type === 'KaChart' ? emptyChartStyle(chartOption) : undefined,
  }
}

export function typeOf(component) {
  return COMPONENT_TYPES[component.component]
}
