// How a field dropped from the data panel changes a component's bindings.
// Each returns the new binding list, or null when the drop changes nothing.

const fromPayload = (p) => ({ sheetkey: p.sheet_key, fieldkey: p.field_key })

export function labelBindingsAfterDrop(list, payload) {
  return [fromPayload(payload)]
}

// An icon keeps to the sheet it is bound to.
export function iconBindingsAfterDrop(list, payload) {
  if (list.length && list[0].sheetkey !== payload.sheet_key) return null
  return [fromPayload(payload)]
}

// A table shows fields of one sheet; a dropped field goes to the end.
export function tableBindingsAfterDrop(list, payload) {
  const field = fromPayload(payload)
  const same = list.some((b) => b.sheetkey !== field.sheetkey) ? [] : list
  return [...same.filter((b) => b.fieldkey !== field.fieldkey), field]
}
