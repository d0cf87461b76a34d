const K = (Math.PI * 3000) / 180

export function outsideChina(lng, lat) {
  return lng < 72.004 || lng > 137.8347 || lat < 0.8293 || lat > 55.8271
}

// GCJ-02 to BD-09; the Baidu base map expects the latter.
export function gcj02ToBd09(lng, lat) {
  if (outsideChina(lng, lat)) return [lng, lat]
  const z = Math.sqrt(lng * lng + lat * lat) + 0.00002 * Math.sin(lat * K)
  const theta = Math.atan2(lat, lng) + 0.000003 * Math.cos(lng * K)
  return [z * Math.cos(theta) + 0.0065, z * Math.sin(theta) + 0.006]
}
