// The option reference documents, read from the program once and kept for
// the run. The two visual map documents are read again each time: both
// describe `visualMap`.
import { askApp } from '../bridge/answers.js'
import { isVisualMap } from '../model/chart/lists.js'

const kept = new Map()

// kind: 'series' for a series type, anything else for an option member.
export async function loadOptionReference(kind, key) {
  const file = kind === 'series' ? `series/${key}` : key
  if (!isVisualMap(key) && kept.has(file)) return kept.get(file)
  const r = await askApp('SendFileToFront', `templates/static/chartoptions/${file}.json`)
  if (!r.ok) throw new Error(r.error)
  const doc = Object.freeze(JSON.parse(r.value))
  if (!isVisualMap(key)) kept.set(file, doc)
  return doc
}
