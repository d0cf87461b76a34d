// Deep copies for the undo history that reuse what an earlier copy already
// holds: one pass over the value, and only the parts that changed are new.

const isObject = (v) => v !== null && typeof v === 'object'
const hasId = (v) => isObject(v) && v.id !== undefined

// A deep copy of the plain data `value`, where every part equal to the
// matching part of `previous` is that part itself (and so is the whole,
// when nothing changed). Entries of lists that carry an id match the entry
// of the same id in the earlier list, else in `known` (id → earlier copy):
// components moved into a group keep their copies.
export function sharedCopy(previous, value, known = new Map()) {
  if (!isObject(value)) return value
  if (Array.isArray(value)) {
    const before = Array.isArray(previous) ? previous : []
    const byId = new Map(before.filter(hasId).map((e) => [e.id, e]))
    const out = value.map((v, i) => sharedCopy(hasId(v) ? (byId.get(v.id) ?? known.get(v.id)) : before[i], v, known))
    return out.length === before.length && out.every((v, i) => v === before[i]) ? before : out
  }
  const before = isObject(previous) && !Array.isArray(previous) ? previous : {}
  const out = {}
  let same = Object.keys(before).length === Object.keys(value).length
  for (const [k, v] of Object.entries(value)) {
    out[k] = sharedCopy(before[k], v, known)
    if (out[k] !== before[k] || !Object.hasOwn(before, k)) same = false
  }
  return same ? before : out
}
