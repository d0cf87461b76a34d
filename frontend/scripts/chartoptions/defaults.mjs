// Reads the library's own defaults: each document's smallest chart is built
// in a server-side (DOM-less) chart instance and the merged option of its
// component or series is read back.
import { createRequire } from 'node:module'
import { SAMPLE_MAP } from './documents.mjs'

const require = createRequire(import.meta.url)

const SAMPLE_GEOJSON = {
  type: 'FeatureCollection',
  features: [
    {
      type: 'Feature',
      properties: { name: 'a' },
      geometry: {
        type: 'Polygon',
        coordinates: [
          [
            [0, 0],
            [1, 0],
            [1, 1],
            [0, 0],
          ],
        ],
      },
    },
  ],
}

// Returns the library's version and a reader: document -> merged option record.
export function openDefaultsReader() {
  const echarts = require('echarts')
  echarts.registerMap(SAMPLE_MAP, SAMPLE_GEOJSON)
  return {
    version: echarts.version,
    read(document, kind) {
      const chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 400, height: 300 })
      try {
        // Lazy: the merged models are all we read, so nothing is laid out or drawn.
        chart.setOption(document.setup, { lazyUpdate: true })
        return withoutSetup(mergedOption(chart.getModel(), document, kind), setupRecord(document, kind))
      } finally {
        chart.dispose()
      }
    },
  }
}

function mergedOption(model, document, kind) {
  if (document.global) return model.option[document.name] ?? {}
  if (kind === 'series') return model.getSeriesByType(document.name)[0]?.option ?? {}
  return model.getComponent(document.member ?? document.name, 0)?.option ?? {}
}

// What the setup itself gave the member: those values are ours, not defaults.
function setupRecord(document, kind) {
  const setup = document.setup.baseOption ?? document.setup
  const held = kind === 'series' ? setup.series : setup[document.member ?? document.name]
  const first = Array.isArray(held) ? held.find((s) => kind !== 'series' || s.type === document.name) : held
  return first ?? {}
}

function withoutSetup(merged, given) {
  const out = { ...merged }
  for (const [key, value] of Object.entries(given)) {
    if (key === 'type') continue
    if (value && typeof value === 'object' && !Array.isArray(value) && out[key] && typeof out[key] === 'object')
      out[key] = withoutSetup(out[key], value)
    else delete out[key]
  }
  return out
}

// The default of a dotted path as the documents write it ("12", "10,15",
// "null"), or undefined when the library sets none (records, lists of
// records, values inside data items).
export function defaultText(merged, path) {
  let value = merged
  for (const name of path.split('.')) {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return undefined
    if (!Object.hasOwn(value, name)) return undefined
    value = value[name]
  }
  if (value === null) return 'null'
  if (Array.isArray(value)) return value.every(isPlain) ? value.join(',') : undefined
  if (!isPlain(value) || (typeof value === 'string' && value.includes('\u0000'))) return undefined
  return String(value)
}

function isPlain(value) {
  return ['string', 'number', 'boolean'].includes(typeof value)
}
