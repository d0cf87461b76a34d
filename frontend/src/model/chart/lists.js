// The chart editor's three lists of option members ({ key, name, count }):
// coordinate systems, series and auxiliary members. Names end in a number
// so that several entries of one kind can be told apart.
export const COORDINATE_LABELS = {
  xAxis: '横坐标抽',
  yAxis: '纵坐标抽',
  singleAxis: '单坐标抽',
  geo: '地理坐标系',
  bmap: '百度地图',
  parallel: '平行坐标系',
  parallelAxis: '平行坐标抽',
  polar: '极坐标系',
  radiusAxis: '极坐标径向抽',
  angleAxis: '极坐标角度抽',
  radar: '雷达图坐标',
}

export const SERIES_LABELS = {
  line: '折线图',
  bar: '柱状图',
  pie: '饼图',
  scatter: '散点图',
  effectScatter: '漪特散点',
  radar: '雷达图',
  boxplot: '箱形图',
  candlestick: 'K线图',
  heatmap: '热力图',
  map: '地图',
  lines: '路径图',
  funnel: '漏斗图',
  gauge: '仪表盘',
  themeRiver: '主题河流',
  custom: '自定义系列',
}

export const OTHER_LABELS = {
  title: '标题',
  legend: '图例',
  grid: '网格',
  tooltip: '提示框',
  axisPointer: '坐标指示',
  continuous: '连续映射',
  piecewise: '分段映射',
  textStyle: '全局字体',
}

export const AXIS_LIMIT_MESSAGE = '该类坐标抽最多只能添加2个'
export const COORDINATE_CONFLICT_MESSAGE = '该类坐标与已存在的坐标抽存在冲突'
export const OTHER_CONFLICT_MESSAGE = '该属性类型与已存在的属性类型存在冲突'

const AXES = new Set(['xAxis', 'yAxis'])
const AXIS_BLOCKERS = new Set(['calendar', 'singleAxis', 'polar', 'parallelAxis', 'geo'])
const POLAR = new Set(['polar', 'radiusAxis', 'angleAxis'])
const PARALLEL = new Set(['parallel', 'parallelAxis'])
const VISUAL_MAPS = new Set(['continuous', 'piecewise'])

export const isAxis = (key) => AXES.has(key)
export const isVisualMap = (key) => VISUAL_MAPS.has(key)

// Only the last character of each name counts, so after "…9" and "…10" the
// next name is "…10" again; documents already hold names made this way.
export function nextNumber(entries) {
  let largest = -1
  for (const e of entries) {
    const last = String(e.name).slice(-1)
    if (/[0-9]/.test(last)) largest = Math.max(largest, Number(last))
  }
  return largest + 1
}

const entry = (key, name, count = 1) => ({ key, name, count })

// The lists of a chart made before the editor knew it (a template), read
// from its option in member order.
export function listsFromOption(option = {}) {
  const lists = { coorNameList: [], dataNameList: [], otherNameList: [] }
  for (const [key, value] of Object.entries(option)) {
    if (key === 'series') {
      for (const s of [value ?? []].flat()) {
        if (!s?.type) continue
        const n = lists.dataNameList.length
        lists.dataNameList.push(entry(s.type, `${SERIES_LABELS[s.type] ?? s.type}${n}`))
      }
    } else if (isAxis(key)) {
      ;[value ?? []].flat().forEach((_, i) => lists.coorNameList.push(entry(key, `${COORDINATE_LABELS[key]}${i}`)))
    } else if (COORDINATE_LABELS[key]) {
      lists.coorNameList.push(entry(key, COORDINATE_LABELS[key]))
    } else if (key === 'visualMap') {
      const kind = [value].flat()[0]?.type === 'piecewise' ? 'piecewise' : 'continuous'
      lists.otherNameList.push(entry(kind, OTHER_LABELS[kind]))
    } else if (OTHER_LABELS[key]) {
      lists.otherNameList.push(entry(key, OTHER_LABELS[key]))
    }
  }
  return lists
}

function coordinateConflict(list, key) {
  const keys = list.map((e) => e.key)
  if (isAxis(key)) {
    if (keys.some((k) => AXIS_BLOCKERS.has(k))) return COORDINATE_CONFLICT_MESSAGE
    if (keys.filter((k) => k === key).length >= 2) return AXIS_LIMIT_MESSAGE
    return null
  }
  const family = POLAR.has(key) ? POLAR : PARALLEL.has(key) ? PARALLEL : null
  if (family) return keys.some((k) => !family.has(k) || k === key) ? COORDINATE_CONFLICT_MESSAGE : null
  return keys.length > 0 ? COORDINATE_CONFLICT_MESSAGE : null
}

// { error } or { list } with the new entry. Axes of one key share their count.
export function addCoordinateEntry(list, key) {
  const error = coordinateConflict(list, key)
  if (error) return { error }
  if (!isAxis(key)) return { list: [...list, entry(key, COORDINATE_LABELS[key])] }
  const same = list.filter((e) => e.key === key)
  const count = (same[0]?.count ?? 0) + 1
  const renumbered = list.map((e) => (e.key === key ? { ...e, count } : e))
  return { list: [...renumbered, entry(key, `${COORDINATE_LABELS[key]}${nextNumber(same)}`, count)] }
}

export function addSeriesEntry(list, type) {
  return [...list, entry(type, `${SERIES_LABELS[type]}${nextNumber(list)}`)]
}

export function addOtherEntry(list, key) {
  const taken = list.some((e) => e.key === key || (isVisualMap(key) && isVisualMap(e.key)))
  return taken ? { error: OTHER_CONFLICT_MESSAGE } : { list: [...list, entry(key, OTHER_LABELS[key])] }
}

// Where an axis entry stands among the entries of its key (0 or 1).
export function axisPosition(list, index) {
  const key = list[index].key
  return list.slice(0, index).filter((e) => e.key === key).length
}
