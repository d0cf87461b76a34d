// The designer's undo history: one timeline of document steps for the whole
// view (pages, their order, the canvas record and the map key), so that page
// and canvas edits undo in the order they were made.
//
// A step holds copies of the pages. Copies of pages and of their components
// are shared between steps while they stay equal, so a long history of small
// edits costs little and an edit copies only what it changed. Stored
// geometry depends on the zoom, which is a way of looking at the view and not
// an edit: restored pages are rescaled to the zoom in force.
import cloneDeep from 'lodash/cloneDeep.js'
import isEqual from 'lodash/isEqual.js'
import { rescaleViews } from './geometry.js'
import { sharedCopy } from './sharedCopy.js'

export function createHistory() {
  return { steps: [], index: -1 }
}

// Every component of the pages, group members too, by id.
function componentsById(views = []) {
  const found = new Map()
  const visit = (list) =>
    list.forEach((c) => {
      found.set(c.id, c)
      if (c.components) visit(c.components)
    })
  views.forEach((p) => visit(p.components))
  return found
}

// The restored pages, where every page and component equal to the one shown
// now is the shown record itself: an undo replaces only what it changes,
// so the canvas redraws only that.
export function keepUnchanged(shown, restored) {
  const pages = new Map(shown.map((p) => [p.id, p]))
  return restored.map((page) => {
    const before = pages.get(page.id)
    if (!before) return page
    if (isEqual(before, page)) return before
    const components = new Map(before.components.map((c) => [c.id, c]))
    return {
      ...page,
      components: page.components.map((c) => {
        const b = components.get(c.id)
        return b && isEqual(b, c) ? b : c
      }),
    }
  })
}

// doc: { views, canvas, baiduKey, current } (current: the shown page's id).
// `key` names a run of edits that make one step (typing in one field): a
// record with the key of the last step replaces that step. Returns whether
// the history changed; a document equal to the current step adds nothing.
export function record(history, doc, key = null) {
  const last = history.steps[history.index]
  const byId = new Map((last?.views ?? []).map((p) => [p.id, p]))
  const known = componentsById(last?.views)
  const step = {
    views: doc.views.map((p) => sharedCopy(byId.get(p.id), p, known)),
    canvas: sharedCopy(last?.canvas, doc.canvas),
    baiduKey: doc.baiduKey,
    current: doc.current,
    key,
  }
  const atEnd = history.index === history.steps.length - 1
  if (key !== null && last && last.key === key && atEnd) {
    history.steps[history.index] = step
    return true
  }
  if (last && atEnd && sameDocument(last, step)) return false
  history.steps = history.steps.slice(0, history.index + 1)
  history.steps.push(step)
  history.index = history.steps.length - 1
  return true
}

function sameDocument(a, b) {
  return (
    a.canvas === b.canvas &&
    a.baiduKey === b.baiduKey &&
    a.views.length === b.views.length &&
    a.views.every((p, i) => p === b.views[i])
  )
}

// The page a step shows: the first one that differs from the step we came
// from (so an undo shows what it took back), else the step's own.
function pageToShow(target, from) {
  const before = new Map(from.views.map((p) => [p.id, p]))
  const changed = target.views.findIndex((p) => before.get(p.id) !== p)
  if (changed >= 0) return changed
  return Math.max(
    0,
    target.views.findIndex((p) => p.id === target.current),
  )
}

// Moves by delta (-1 undo, +1 redo) and returns the document to show:
// { views, canvas, baiduKey, current } with fresh copies at `scale`, or null
// when there is nowhere to go.
export function step(history, delta, scale) {
  const to = history.index + delta
  if (to < 0 || to >= history.steps.length) return null
  const from = history.steps[history.index]
  const target = history.steps[to]
  history.index = to
  const views = cloneDeep(target.views)
  if (target.canvas.scale !== scale) rescaleViews(views, target.canvas.scale, scale)
  return {
    views,
    canvas: cloneDeep(target.canvas),
    baiduKey: target.baiduKey,
    current: pageToShow(target, from),
  }
}
