// Page list operations of the page strip, as pure functions.
import { newPage } from './records.js'

export function insertPageAfter(views, index, page = newPage()) {
  const next = [...views]
  next.splice(index + 1, 0, page)
  return { views: next, current: index + 1 }
}

// Deleting the only page empties it instead; deleting the current page makes
// the previous one current (or the first).
export function deletePage(views, index, current) {
  if (views.length <= 1) {
    return { views: [{ ...views[0], components: [], componet_ids: [] }], current: 0 }
  }
  const next = views.filter((_, i) => i !== index)
  let cur = current
  if (index === current) cur = Math.max(0, index - 1)
  else if (index < current) cur = current - 1
  return { views: next, current: cur }
}

// The dragged page takes the target's place; the target and the pages after
// it move one on.
export function movePage(views, from, to) {
  if (from === to) return views
  const target = views[to]
  const next = views.filter((_, i) => i !== from)
  next.splice(next.indexOf(target), 0, views[from])
  return next
}

export function findComponent(components, id) {
  for (const c of components) {
    if (c.id === id) return c
    const inner = findComponent(c.components || [], id)
    if (inner) return inner
  }
  return null
}
