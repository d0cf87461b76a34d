// Freshness of shown figures: a component bound to sheet data may carry a
// maximum age in seconds (its outer style's optional `maxAge`); in display
// mode it is stale while a sheet it reads has not been updated for longer.

// The sheet keys a component reads: label, icon and table bindings, chart
// axes and series.
export function boundSheets(component) {
  const keys = new Set()
  const add = (binding) => {
    if (typeof binding?.sheetkey === 'string' && binding.sheetkey) keys.add(binding.sheetkey)
  }
  for (const b of component?.innerStyle?.list ?? []) add(b)
  for (const b of Object.values(component?.chartStyle?.chartCoorList ?? {})) add(b)
  for (const b of component?.chartStyle?.chartSeriesList ?? []) add(b)
  return [...keys]
}

export function maxAgeSeconds(component) {
  const seconds = component?.style?.maxAge
  return typeof seconds === 'number' && seconds > 0 ? seconds : null
}

// Whether a component, or a member of a group, sets a maximum age.
export function watchesFreshness(component) {
  return maxAgeSeconds(component) !== null || (component?.components ?? []).some(watchesFreshness)
}

// The time (ms) of the oldest update of the sheets the component reads, when
// that is longer ago than its maximum age; null while fresh. updatedAt maps
// sheet keys to times in ms; a sheet without a known time is never stale.
function staleSince(component, updatedAt, now) {
  const limit = maxAgeSeconds(component)
  if (limit === null) return null
  const times = boundSheets(component)
    .map((key) => updatedAt[key])
    .filter((t) => typeof t === 'number')
  if (times.length === 0) return null
  const oldest = Math.min(...times)
  return now - oldest > limit * 1000 ? oldest : null
}

// The stale top-level components of every page: { page, id, name, type,
// since }, since being the time (ms) of the oldest update they show. A group
// is stale when one of its members is.
export function staleComponents(views, updatedAt, now) {
  const stale = []
  views.forEach((page, index) => {
    for (const c of page.components ?? []) {
      const since = [c, ...(c.components ?? [])].map((x) => staleSince(x, updatedAt, now)).filter((t) => t !== null)
      if (since.length === 0) continue
      stale.push({ page: index, id: c.id, name: c.customName ?? '', type: c.typeName ?? '', since: Math.min(...since) })
    }
  })
  return stale
}

// Sheet update times on this page's clock, from the back end's ages in ms.
export function updateTimesFromAges(ages, now) {
  const times = {}
  for (const [key, age] of Object.entries(ages ?? {})) if (typeof age === 'number') times[key] = now - age
  return times
}
