import { randomSymbols } from './ids.js'

export const MEDIA_PREFIX = 'Zelmora'

// A fresh address for every stored version, so the web view never shows a
// cached older one.
export function mediaReference(storedName) {
  return MEDIA_PREFIX + randomSymbols(9) + storedName
}

export function isMediaReference(text) {
  return typeof text === 'string' && text.startsWith(MEDIA_PREFIX)
}

// Where a chart's GeoJSON map is served: page id, "QOV", component id.
export function geoJsonPath(pageId, componentId) {
  return `${pageId}QOV${componentId}`
}
