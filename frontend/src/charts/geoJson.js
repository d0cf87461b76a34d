// A GeoJSON map served at path, or null. Only JSON answers are maps; a chart
// without one gets HTML or nothing.
export async function fetchGeoJson(path, reportError) {
  try {
    const res = await fetch(path)
    if (!res.ok || !String(res.headers.get('Content-Type')).includes('json')) return null
    return await res.json()
  } catch (e) {
    reportError('GeoJson地图加载出错', e)
    return null
  }
}
