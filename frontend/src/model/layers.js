// The layers list of a page: its top-level components from the top of the
// stack down. Equal zIndex values stack in page order, later ones above.

// Top first.
export function layerOrder(components) {
  return components
    .map((c, i) => ({ c, i }))
    .sort((a, b) => b.c.style.zIndex - a.c.style.zIndex || b.i - a.i)
    .map(({ c }) => c)
}

// The layer `id` moved to position `to` of the list (0 = top), every
// layer renumbered from 0 at the bottom. Returns the new zIndex by id for
// the layers whose value changes, or null when nothing moves.
export function restacked(components, id, to) {
  const order = layerOrder(components)
  const from = order.findIndex((c) => c.id === id)
  if (from < 0) return null
  const target = Math.max(0, Math.min(order.length - 1, to))
  const moved = [...order]
  moved.splice(from, 1)
  moved.splice(target, 0, order[from])
  const changes = {}
  moved.forEach((c, i) => {
    const z = moved.length - 1 - i
    if (c.style.zIndex !== z) changes[c.id] = z
  })
  if (from === target && Object.keys(changes).length === 0) return null
  return changes
}

// What the canvas lets the pointer take: neither hidden nor locked.
export const isPickable = (c) => !c.hidden && !c.locked
