// Series made from the layers of a KML file: polygons as a custom series,
// line strings as one lines series, points as one scatter series, all on
// the chart's map (the Baidu map when the option has one, else geo).
import { gcj02ToBd09 } from '../coords.js'
import { kmlPolygonRenderer } from '../kml.js'
import { nextNumber } from './lists.js'

function lngLat(pointText, onBaiduMap) {
  const [lng, lat] = pointText.split(',')
  if (!lng || !lat) return null
  const point = [Number(lng), Number(lat)]
  return onBaiduMap ? gcj02ToBd09(point[0], point[1]) : point
}

// { series: [...], entries: [{ key, name, count }] } to append to the option
// and the series list; layers the file lacks add nothing.
export function kmlSeries(option, { Points, LineStrings, LinearRings }, seriesEntries) {
  const onBaiduMap = option.bmap !== undefined
  const coordinateSystem = onBaiduMap ? 'bmap' : 'geo'
  const series = []
  const entries = []
  const add = (label, type, s) => {
    const entry = { key: type, name: `${label}${nextNumber([...seriesEntries, ...entries])}`, count: 1 }
    entries.push(entry)
    series.push({ type, coordinateSystem, ...s })
  }
  if (LinearRings?.length) {
    add('自定义图层', 'custom', {
      renderItem: kmlPolygonRenderer(onBaiduMap),
      animation: false,
      silent: true,
      data: LinearRings.map((r) => [r.CoordString, '', r.Color, r.Fill]),
    })
  }
  if (LineStrings?.length) {
    add('路径图', 'lines', {
      polyline: true,
      lineStyle: { color: 'red', width: 3 },
      data: LineStrings.map((l) => ({
        name: l.name,
        coords: String(l.CoordString)
          .split(/\s+/)
          .map((p) => lngLat(p, onBaiduMap))
          .filter(Boolean),
      })),
    })
  }
  if (Points?.length) {
    add('散点图', 'scatter', {
      label: { show: true, formatter: '{@[2]}' },
      tooltip: { formatter: '{@[2]}' },
      data: Points.map((p) => {
        const point = lngLat(String(p.CoordString).trim().split(/\s+/)[0], onBaiduMap)
        return point ? [...point, p.name] : null
      }).filter(Boolean),
    })
  }
  return { series, entries }
}
