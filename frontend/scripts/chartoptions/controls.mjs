// Chooses an entry's editing hint from the kinds of value its declaration
// allows: the editor acts on number, enum, boolean and color and shows a
// text field for the rest.

// Names of the parts of well-known pairs and quadruples.
const DIMS = {
  center: 'x,y',
  offset: 'x,y',
  symbolOffset: 'x,y',
  symbolSize: 'width,height',
  radius: 'inner,outer',
  boundaryGap: 'min,max',
  range: 'min,max',
  padding: 'top,right,bottom,left',
  borderRadius: 'topLeft,topRight,bottomRight,bottomLeft',
}
// Sizes and places the library takes in pixels or as a percentage of its container.
const LAYOUT_NAMES = new Set([
  'left',
  'top',
  'right',
  'bottom',
  'width',
  'height',
  'x',
  'y',
  'x2',
  'y2',
  'radius',
  'r',
  'r0',
  'barWidth',
  'barMaxWidth',
  'barMinWidth',
  'barGap',
  'barCategoryGap',
  'boxWidth',
  'minSize',
  'maxSize',
  'gap',
  'itemWidth',
  'itemHeight',
  'nodeWidth',
  'nodeGap',
  'layoutSize',
  'offsetCenter',
  'length',
  'length2',
  'size',
  'edgeDistance',
  'bleedMargin',
  'maxWidth',
  'emptyItemWidth',
  'gapWidth',
  'borderRadius',
  'margin',
])
const UNIT_RANGE = { min: '0', max: '1', step: '0.01' }

export function isColourName(name) {
  return /colou?r$/i.test(name) || name === 'fill' || name === 'stroke'
}

// The kind of value an entry takes, as one word: the hint's type, or
// "record" for a group of options without a value of its own.
export function controlType(entry) {
  const kinds = new Set(entry.kinds)
  kinds.delete('function') // callbacks are possible beside most values; the text form carries them
  kinds.delete('record')
  kinds.delete('flag') // a lone `false` beside a number only switches it off
  const only = (...allowed) => kinds.size > 0 && [...kinds].every((k) => allowed.includes(k))
  const items = [...entry.itemKinds]
  const itemsOnly = (...allowed) => items.length > 0 && items.every((k) => allowed.includes(k))
  if (kinds.has('color') || (isColourName(entry.name) && (kinds.has('string') || kinds.has('any')))) return 'color'
  if (only('literal', 'boolean') && entry.literals.length) return 'enum'
  // `smooth: true` or a smoothness: the switch is what users set.
  if (only('boolean', 'number') && kinds.has('boolean')) return 'boolean'
  if (only('number')) return 'number'
  if (only('number', 'string'))
    return LAYOUT_NAMES.has(entry.name) ? 'percent' : entry.name === 'fontSize' ? 'number' : 'text'
  if (kinds.has('array') && only('array', 'number') && itemsOnly('number')) return 'vector'
  if (
    kinds.has('array') &&
    only('array', 'number', 'string') &&
    items.includes('number') &&
    itemsOnly('number', 'string')
  )
    return 'percentvector'
  // A group of options without a value of its own; a bare callback is text.
  if (!kinds.size && entry.kinds.has('record')) return 'record'
  return 'text'
}

// The uiControl record of an entry, or undefined for groups of options.
export function uiControl(entry, defaultValue) {
  const type = controlType(entry)
  if (type === 'record') return undefined
  const control = { type }
  if (defaultValue !== undefined) control.default = defaultValue
  if (type === 'enum') control.options = enumOptions(entry).join(',')
  if (type === 'number' && /opacity$/i.test(entry.name)) Object.assign(control, UNIT_RANGE)
  if ((type === 'vector' || type === 'percentvector') && DIMS[entry.name]) control.dims = DIMS[entry.name]
  return control
}

export function enumOptions(entry) {
  return entry.kinds.has('boolean') ? ['true', 'false', ...entry.literals] : [...entry.literals]
}
