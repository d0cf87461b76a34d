// The rows of one level of the property tree, derived from a reference
// document whose member names are dotted paths ("axisLabel.rotate").
const TOP_LEVEL_HIDDEN = new Set(['id', 'data'])

// [{ name, entry, hasChildren }] one step below `prefix` ('' for the top),
// in the document's order.
export function levelRows(doc, prefix) {
  const start = prefix ? `${prefix}.` : ''
  const rows = new Map()
  const row = (name) => {
    if (!rows.has(name)) rows.set(name, { name, entry: null, hasChildren: false })
    return rows.get(name)
  }
  for (const [path, entry] of Object.entries(doc ?? {})) {
    if (!path.startsWith(start)) continue
    const rest = path.slice(start.length)
    const dot = rest.indexOf('.')
    const name = dot < 0 ? rest : rest.slice(0, dot)
    if (!name || (!prefix && TOP_LEVEL_HIDDEN.has(name))) continue
    if (dot < 0) row(name).entry = entry
    else row(name).hasChildren = true
  }
  return [...rows.values()]
}

// The editor of a row, in the kinds the property editor draws, or 'enter'
// for a row that only leads further down.
export function rowEditor(row) {
  const ui = row.entry?.uiControl
  if (ui?.type) {
    switch (ui.type) {
      case 'number':
        return { kind: 'number', min: bound(ui.min), max: bound(ui.max), step: bound(ui.step) }
      case 'enum':
        return { kind: 'list', choices: String(ui.options ?? '').split(',') }
      case 'boolean':
        return { kind: 'list', choices: ['true', 'false'] }
      case 'color':
        return { kind: 'colour' }
      case 'function':
        return { kind: 'area' }
      default:
        return { kind: 'text' }
    }
  }
  if (/color/i.test(row.name)) return { kind: 'colour' }
  if (row.name.includes('rich') || ['data', 'indicator', 'renderItem'].includes(row.name)) return { kind: 'area' }
  return row.hasChildren ? { kind: 'enter' } : { kind: 'text' }
}

function bound(text) {
  if (text === undefined || text === null || text === '') return undefined
  const n = Number(text)
  return Number.isFinite(n) ? n : undefined
}

// A description on one line, without its markup.
export function plainDescription(html = '') {
  return String(html)
    .replace(/<[^>]*>/g, ' ')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, '&')
    .replace(/\s+/g, ' ')
    .trim()
}

// How the current value shows in its field.
export function valueText(value, path) {
  if (value === undefined || value === '') return path === 'visualMap.type' ? 'continuous' : ''
  if (typeof value === 'function') return value.toString()
  if (typeof value === 'object') return JSON.stringify(value)
  return String(value)
}
