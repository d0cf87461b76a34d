// The built-in GeoJSON map "map": Hong Kong's 18 districts, taken at build
// time from the map data of an older charting-library release.
import source from 'echarts-map-data/map/json/province/xianggang.json'

export const HONG_KONG_DISTRICTS = [
  '中西区',
  '东区',
  '离岛',
  '九龙城',
  '葵青',
  '观塘',
  '北区',
  '西贡',
  '沙田',
  '深水埗',
  '南区',
  '大埔',
  '荃湾',
  '屯门',
  '湾仔',
  '黄大仙',
  '油尖旺',
  '元朗',
]

// The source names most districts with a trailing "区"; the map uses the
// short names.
function districtName(sourceName) {
  return HONG_KONG_DISTRICTS.find((n) => sourceName === n || sourceName === `${n}区`) ?? sourceName
}

export function hongKongGeoJson() {
  return {
    ...source,
    features: source.features.map((f) => ({
      ...f,
      properties: { ...f.properties, name: districtName(f.properties.name) },
    })),
  }
}

export function registerBuiltInMap(echarts) {
  if (!echarts.getMap('map')) echarts.registerMap('map', hongKongGeoJson())
}
