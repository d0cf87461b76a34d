// A template's option as its palette picture shows it: no animation, on the
// page colour, and with the base map (which needs the map service) replaced
// by plain longitude/latitude axes around the template's points.
function points(series) {
  return series.flatMap((s) => (s.data || []).flatMap((d) => (Array.isArray(d) ? [d] : d.coords || [])))
}

function extent(values) {
  const min = Math.min(...values)
  const max = Math.max(...values)
  const pad = (max - min) * 0.1 || 0.01
  return { min: min - pad, max: max + pad }
}

export function pictureOption(option) {
  const o = { ...option, animation: false, backgroundColor: '#003355' }
  if (!o.bmap) return o
  delete o.bmap
  const pts = points(o.series).filter((p) => p.length >= 2)
  return {
    ...o,
    grid: { top: 10, bottom: 10, left: 10, right: 10 },
    xAxis: { type: 'value', show: false, ...extent(pts.map((p) => p[0])) },
    yAxis: { type: 'value', show: false, ...extent(pts.map((p) => p[1])) },
    series: o.series.map((s) => ({
      ...s,
      coordinateSystem: 'cartesian2d',
      ...(s.type === 'heatmap' ? { type: 'scatter', symbolSize: 40 } : {}),
    })),
  }
}
