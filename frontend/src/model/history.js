import cloneDeep from 'lodash/cloneDeep.js'

// Page undo history: kaSnapshot maps page id to copies of that page, and the
// page's snapindex is the position in it (-1 when empty).
export function takeSnapshot(snapshots, page) {
  const list = (snapshots[page.id] || []).slice(0, page.snapindex + 1)
  page.snapindex = list.length
  list.push(cloneDeep(page))
  snapshots[page.id] = list
}

export function canUndo(page) {
  return !!page && page.snapindex >= 1
}

export function canRedo(snapshots, page) {
  return !!page && page.snapindex < (snapshots[page.id]?.length ?? 0) - 1
}

// The page at the new position, or null when there is nowhere to go.
export function stepHistory(snapshots, page, delta) {
  const list = snapshots[page.id] || []
  const to = page.snapindex + delta
  if (to < 0 || to >= list.length) return null
  const restored = cloneDeep(list[to])
  restored.snapindex = to
  return restored
}

export function clearHistory(views) {
  for (const page of views) page.snapindex = -1
  return {}
}
