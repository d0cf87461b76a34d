// A chart's own GeoJSON map is registered under the component's id; other
// charts draw the built-in map or a Baidu map.

const isMapSeries = (s) => s?.coordinateSystem === 'geo' || s?.type === 'map'

// Whether the option draws the map registered under `id`.
export function usesOwnMap(option, id) {
  if (!option) return false
  if ([option.geo ?? []].flat().some((g) => g?.map === id)) return true
  return [option.series ?? []].flat().some((s) => s?.map === id)
}

// The option with its first map series, and geo when present, drawing map `id`.
export function withOwnMap(option, id) {
  const next = { ...option }
  const series = [option.series ?? []].flat()
  const first = series.findIndex(isMapSeries)
  if (first >= 0) next.series = series.map((s, i) => (i === first ? { ...s, map: id } : s))
  if (Array.isArray(option.geo)) next.geo = option.geo.map((g, i) => (i === 0 ? { ...g, map: id } : g))
  else if (option.geo !== undefined) next.geo = { ...option.geo, map: id }
  return next
}

// Whether the editor offers the special block's map members.
export const hasBaiduMap = (option) => option?.bmap !== undefined
export const hasMap = (option) =>
  option?.geo !== undefined || [option?.series ?? []].flat().some((s) => s?.type === 'map')
