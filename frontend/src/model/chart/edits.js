// Changes of the chart editor to a chart style record ({ style (the option),
// coorNameList, dataNameList, otherNameList, chartCoorList,
// chartSeriesList }). Each returns a new record, or { error } when the
// change is refused; the record passed in is left as it was.
import cloneDeep from 'lodash/cloneDeep.js'
import set from 'lodash/set.js'
import { addCoordinateEntry, addOtherEntry, addSeriesEntry, axisPosition, isAxis, isVisualMap } from './lists.js'
import { coordinateDataPath } from './paths.js'

const copy = (chartStyle) => cloneDeep(chartStyle)

export function addCoordinate(chartStyle, key) {
  const added = addCoordinateEntry(chartStyle.coorNameList, key)
  if (added.error) return added
  const next = copy(chartStyle)
  next.coorNameList = added.list
  const option = next.style
  if (isAxis(key)) option[key] = [...[option[key] ?? []].flat(), {}]
  if (key === 'bmap') option.bmap = { ...option.bmap, zoom: 15 }
  return next
}

export function addSeries(chartStyle, type) {
  const next = copy(chartStyle)
  next.dataNameList = addSeriesEntry(next.dataNameList, type)
  next.style.series = [...[next.style.series ?? []].flat(), { type }]
  return next
}

export function addOther(chartStyle, key) {
  const added = addOtherEntry(chartStyle.otherNameList, key)
  if (added.error) return added
  const next = copy(chartStyle)
  next.otherNameList = added.list
  if (isVisualMap(key)) next.style.visualMap = [{ type: key }]
  else next.style[key] = {}
  return next
}

// list: 'coorNameList', 'dataNameList' or 'otherNameList'.
export function deleteEntry(chartStyle, list, index) {
  const next = copy(chartStyle)
  const entries = next[list]
  const { key } = entries[index]
  const option = next.style
  if (list === 'coorNameList') {
    if (isAxis(key)) {
      const position = axisPosition(entries, index)
      const axes = [option[key] ?? []].flat()
      axes.splice(position, 1)
      option[key] = axes
      for (const e of entries) if (e.key === key) e.count = Math.max(0, e.count - 1)
      delete next.chartCoorList[`${key}[${position}].data`]
    } else {
      delete option[key]
      delete next.chartCoorList[`${key}.data`]
    }
  } else if (list === 'dataNameList') {
    option.series?.splice(index, 1)
    next.chartSeriesList.splice(index, 1)
  } else {
    delete option[isVisualMap(key) ? 'visualMap' : key]
  }
  entries.splice(index, 1)
  return next
}

// The values of a field dropped on a coordinate entry; an axis takes the
// field's name.
export function bindCoordinate(chartStyle, index, { sheetkey, fieldkey }, rows) {
  const next = copy(chartStyle)
  const entry = next.coorNameList[index]
  const path = coordinateDataPath(next.coorNameList, index)
  const values = rows.flat()
  set(next.style, path, path === 'radar.indicator' ? values.map((v) => ({ name: v })) : values)
  if (isAxis(entry.key)) set(next.style, path.replace(/\.data$/, '.name'), fieldkey)
  next.chartCoorList = { ...next.chartCoorList, [path]: { sheetkey, fieldkey } }
  return next
}

// A field dropped on a series entry joins its binding; with `replace`
// (Ctrl held) it becomes the only field. The binding keeps the sheet of
// its first drop.
export function bindSeries(chartStyle, index, { sheetkey, fieldkey }, replace) {
  const next = copy(chartStyle)
  const list = next.chartSeriesList
  while (list.length <= index) list.push(null)
  const binding = list[index] ?? { sheetkey, fieldkey: [] }
  if (replace) binding.fieldkey = []
  if (!binding.fieldkey.includes(fieldkey)) binding.fieldkey.push(fieldkey)
  list[index] = binding
  return next
}
