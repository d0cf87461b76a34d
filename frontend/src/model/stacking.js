// Stacking of a page's top-level components by zIndex. Each returns the new
// zIndex of component `c` among `all`.

export function raised(c, all) {
  const z = c.style.zIndex
  const above = all.filter((o) => o !== c && o.style.zIndex > z).map((o) => o.style.zIndex)
  return above.length ? Math.min(...above) + 1 : z + 1
}

export function lowered(c, all) {
  const z = c.style.zIndex
  const below = all.filter((o) => o !== c && o.style.zIndex < z).map((o) => o.style.zIndex)
  if (!below.length) return z > 0 ? z - 1 : z
  const next = Math.max(...below)
  return next > 0 ? next - 1 : z
}

export function toTop(c, all) {
  return Math.max(...all.map((o) => o.style.zIndex)) + 1
}

export function toBottom(c, all) {
  const least = Math.min(...all.map((o) => o.style.zIndex)) - 1
  return least > 0 ? least : 0
}
