import { gcj02ToBd09 } from './coords.js'

const isEmpty = (v) => v === undefined || v === null || v === ''

function toBd(row) {
  const [lng, lat] = gcj02ToBd09(Number(row[0]), Number(row[1]))
  return [lng, lat, ...row.slice(2)]
}

function polylines(rows, convert) {
  const lines = []
  let current = { name: '', coords: [] }
  for (const row of rows) {
    if (row[0] === 0 && row[1] === 0) {
      lines.push(current)
      current = { name: '', coords: [] }
      continue
    }
    if (isEmpty(row[0]) || isEmpty(row[1])) continue
    if (!isEmpty(row[2])) current.name = row[2]
    const point = [row[0], row[1]]
    current.coords.push(convert ? toBd(point) : point)
  }
  lines.push(current)
  return lines.filter((l) => l.coords.length > 0)
}

// Turns the rows of a series binding's query into that series' data.
// `fieldCount` is the number of bound fields: one field gives a flat list.
export function shapeSeriesData(series, rows, fieldCount, optionHasBmap = false) {
  const data = fieldCount > 1 ? rows : rows.flat()
  const multi = fieldCount > 1
  const bmap = series.coordinateSystem === 'bmap' || optionHasBmap
  switch (series.type) {
    case 'pie':
    case 'funnel':
      return multi ? data.map((r) => ({ value: r[0], name: r[1] })) : data
    case 'gauge':
      if (multi) return data.length ? [{ value: data[0][0], name: data[0][1] }] : []
      return data.slice(0, 1)
    case 'radar':
      return [{ value: data.flat() }]
    case 'scatter':
    case 'effectScatter': {
      if (!multi) return data
      const kept = data.filter((r) => !isEmpty(r[0]) && !isEmpty(r[1]))
      return bmap ? kept.map(toBd) : kept
    }
    case 'map':
      return multi ? data.map((r) => ({ value: r[1], name: r[0] })) : data
    case 'lines':
      return multi ? polylines(data, bmap) : data
    default:
      return data
  }
}

// Coordinate bindings take the flattened values; radar indicators are records.
export function shapeCoordinateData(path, rows) {
  const values = rows.flat()
  return path === 'radar.indicator' ? values.map((v) => ({ name: v })) : values
}
