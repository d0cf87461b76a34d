import { graphic } from 'echarts/core'
import { gcj02ToBd09 } from './coords.js'

const FALLBACK = '#003355'
const POINT = /(\d+\.\d+),(\d+\.\d+),(\d+)/g

// KML writes colours as aabbggrr; the canvas wants #rrggbbaa.
function reorder(c) {
  return `#${c.slice(6, 8)}${c.slice(4, 6)}${c.slice(2, 4)}${c.slice(0, 2)}`
}

export function kmlLineColor(c = '') {
  return c.length >= 6 ? reorder(c) : FALLBACK
}

export function kmlFillColor(c = '') {
  return c.length > 6 ? reorder(c) : FALLBACK
}

export function kmlPoints(coordText) {
  return Array.from(String(coordText).matchAll(POINT), (m) => [Number(m[1]), Number(m[2]), Number(m[3])])
}

function raw(api, dim) {
  return api.ordinalRawValue ? api.ordinalRawValue(dim) : api.value(dim)
}

// renderItem for a custom series of KML polygons; items are
// [coordinate text, name, line colour, fill colour].
export function kmlPolygonRenderer(onBaiduMap) {
  return function renderItem(params, api) {
    const points = kmlPoints(raw(api, 0)).map(([lng, lat]) =>
      api.coord(onBaiduMap ? gcj02ToBd09(lng, lat) : [lng, lat]),
    )
    if (points.length === 0) return undefined
    const cs = params.coordSys
    return {
      type: 'polygon',
      name: raw(api, 1),
      shape: {
        points: graphic.clipPointsByRect(points, { x: cs.x, y: cs.y, width: cs.width, height: cs.height }),
      },
      style: { fill: kmlFillColor(raw(api, 3)), stroke: kmlLineColor(raw(api, 2)) },
    }
  }
}

// After a document is read, every custom series draws with the KML renderer;
// the stored renderItem text is never used.
export function attachKmlRenderers(views) {
  const visit = (components) => {
    for (const c of components) {
      const option = c.chartStyle?.style
      if (option && Array.isArray(option.series)) {
        for (const s of option.series) {
          if (s && s.type === 'custom') s.renderItem = kmlPolygonRenderer(option.bmap !== undefined)
        }
      }
      visit(c.components || [])
    }
  }
  for (const page of views) visit(page.components || [])
  return views
}
