// Option paths of the chart editor: "xAxis[1].axisLabel.rotate",
// "series[0].itemStyle.color", "visualMap.min".
import { axisPosition, isAxis, isVisualMap } from './lists.js'

export const ROOT = 'QOV'

// The breadcrumb item of a coordinate or auxiliary entry.
export function entryAddress(list, index) {
  const { key } = list[index]
  if (isAxis(key)) return `${key}[${axisPosition(list, index)}]`
  return isVisualMap(key) ? 'visualMap' : key
}

// The option path of property `name` at the breadcrumb; a series entry's
// breadcrumb item stands for "series[index]".
export function propertyPath(breadcrumb, ref, name) {
  const items = breadcrumb.slice(1)
  const head = ref.type === 'Data' ? [`series[${ref.index}]`, ...items.slice(1)] : items
  return [...head, name].join('.')
}

// The path of the level shown, as the reference documents write it: below
// the entry's own member (each document describes one), no list positions.
export function levelPath(breadcrumb) {
  return breadcrumb
    .slice(2)
    .map((item) => item.replace(/\[\d+\]$/, ''))
    .join('.')
}

// The drawn option may hold a member as a one-record list that the path
// names without a position ("visualMap.min" for visualMap[0].min).
export function withFirstPosition(path) {
  return path.replace(/^([^.[]+)(?=\.)/, '$1[0]')
}

// Where a value goes in the stored option: a member held as a list is
// addressed through its first record when the path gives no position.
export function writePath(option, path) {
  const first = /^[^.[]+/.exec(path)?.[0]
  return Array.isArray(option?.[first]) && !path.startsWith(`${first}[`) ? withFirstPosition(path) : path
}

// Where a field dropped on a coordinate entry writes its values.
export function coordinateDataPath(list, index) {
  const { key } = list[index]
  if (key === 'radar') return 'radar.indicator'
  return isAxis(key) ? `${key}[${axisPosition(list, index)}].data` : `${key}.data`
}
