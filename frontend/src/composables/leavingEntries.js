// Where entries that are leaving a list stay while they are taken down a
// part per frame: in their old places, so no other entry has to move.

// The entries of `now`, with each entry of `previous` whose key is leaving
// put back right after the entry that preceded it there (of those still in
// `now`).
export function withLeaving(now, previous, isLeaving, key) {
  const present = new Set(now.map(key))
  const after = new Map()
  let last = null
  for (const e of previous) {
    const k = key(e)
    if (isLeaving(k) && !present.has(k)) {
      if (!after.has(last)) after.set(last, [])
      after.get(last).push(e)
    } else if (present.has(k)) last = k
  }
  if (after.size === 0) return now
  const out = [...(after.get(null) ?? [])]
  for (const e of now) {
    out.push(e)
    out.push(...(after.get(key(e)) ?? []))
  }
  return out
}
