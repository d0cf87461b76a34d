// Which bindings of a chart a refresh concerns, and what each writes.
import { shapeCoordinateData, shapeSeriesData } from '../model/shaping.js'

const names = (payload, sheetkey) => !payload || Object.hasOwn(payload, sheetkey)

// [{ sheetkey, fieldkeys, write(rows) → { path, value } }], for every binding
// when the payload is empty, else for those whose sheet it names.
export function bindingJobs(chartStyle, payload) {
  const option = chartStyle.style || {}
  const jobs = []
  for (const [path, b] of Object.entries(chartStyle.chartCoorList || {})) {
    if (!b?.sheetkey || !names(payload, b.sheetkey)) continue
    jobs.push({
      sheetkey: b.sheetkey,
      fieldkeys: [b.fieldkey],
      write: (rows) => ({ path, value: shapeCoordinateData(path, rows) }),
    })
  }
  ;(chartStyle.chartSeriesList || []).forEach((b, i) => {
    if (!b?.sheetkey || !b.fieldkey?.length || !names(payload, b.sheetkey)) return
    jobs.push({
      sheetkey: b.sheetkey,
      fieldkeys: b.fieldkey,
      write: (rows) => ({
        path: `series[${i}].data`,
        value: shapeSeriesData(option.series?.[i] || {}, rows, b.fieldkey.length, option.bmap !== undefined),
      }),
    })
  })
  return jobs
}
