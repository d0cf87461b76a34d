// Pointer gestures on the canvas, in canvas pixels: a press starts one, the
// pointer drags it, the release ends it. The stage turns mouse events into
// these calls. Moving, resizing and rotating take an undo snapshot on
// release when the frames differ from where they started.
//
// Moves and resizes snap to the page and to the other drawn components
// unless the point says `free` (Alt held); the gesture carries the guides,
// the gaps to the neighbours and the readout the stage draws.
import { markRaw } from 'vue'
import { currentPage } from '../mutations.js'
import { bandSelection, pressedSelection } from '../../model/selection.js'
import { resizeTo, snappedResize, startResize } from '../../model/resize.js'
import { canvasPixels } from '../../model/geometry.js'
import { boundingBox, mod360, unionBox } from '../../model/boxes.js'
import { neighbourGaps, snapBox } from '../../model/snapping.js'
import { isPickable } from '../../model/layers.js'

const FRAME = ['left', 'top', 'width', 'height', 'rotate']
const frameOf = (style) => Object.fromEntries(FRAME.map((k) => [k, style[k]]))
const byId = (page, id) => page.components.find((c) => c.id === id)

function framesOf(page, ids) {
  const frames = {}
  for (const id of ids) {
    const c = byId(page, id)
    if (c) frames[id] = frameOf(c.style)
  }
  return frames
}

function setFrame({ commit }, c, frame) {
  commit('setComponentMember', { id: c.id, key: 'style', value: { ...c.style, ...frame } })
}

// What the moved frames snap to: the drawn boxes of the page's other shown
// components. Not reactive: it is read, never drawn.
function snapTargets(page, moving) {
  return markRaw(page.components.filter((c) => !moving.has(c.id) && !c.hidden).map((c) => boundingBox(c.style)))
}

// The numbers beside the pointer: one frame's own, several frames' union.
function readoutOf(frames, point) {
  const list = Object.values(frames)
  const f = list.length === 1 ? list[0] : unionBox(list.map(boundingBox))
  const round = (v) => Math.round(v)
  const r = { point, x: round(f.left), y: round(f.top), w: round(f.width), h: round(f.height) }
  return list.length === 1 && f.rotate ? { ...r, angle: Math.round(mod360(f.rotate)) } : r
}

// Selection rule, outer style tab (charts keep theirs), chart path at its
// root; a left press then moves the whole selection but its locked members.
function pressComponent({ state, commit }, { id, point, button = 0 }) {
  const page = currentPage(state)
  const c = byId(page, id)
  if (!c || !isPickable(c)) return
  if (c.component !== 'KaChart') commit('setBoarding', 1)
  commit('resetChartPath')
  commit('setSelection', pressedSelection(page.componet_ids, id, state.control_pressed))
  if (button !== 0) return
  const ids = page.componet_ids.filter((x) => isPickable(byId(page, x) ?? {}))
  const start = framesOf(page, ids)
  commit('setGesture', {
    kind: 'move',
    from: point,
    start,
    box: unionBox(Object.values(start).map(boundingBox)),
    targets: snapTargets(page, new Set(ids)),
  })
}

// An empty spot clears the selection; any but the right button draws a band.
function pressCanvas({ commit }, { point, button = 0 }) {
  commit('setSelection', [])
  if (button !== 2) commit('setGesture', { kind: 'band', from: point, to: point })
}

function pressHandle({ state, commit }, { id, handle }) {
  const page = currentPage(state)
  const c = byId(page, id)
  if (!c || c.locked) return
  const start = { [id]: frameOf(c.style) }
  commit('setGesture', {
    kind: 'resize',
    id,
    grip: startResize(start[id], handle),
    primed: false,
    start,
    targets: snapTargets(page, new Set([id])),
  })
}

// The angle is measured about the centre of the canvas itself.
function pressRotate({ state, commit }, { id, point }) {
  const c = byId(currentPage(state), id)
  if (!c) return
  const size = canvasPixels(state.canvas)
  const centre = { x: size.width / 2, y: size.height / 2 }
  const angle = Math.atan2(point.y - centre.y, point.x - centre.x)
  commit('setGesture', { kind: 'rotate', id, centre, angle, start: { [id]: frameOf(c.style) } })
}

const NO_GUIDES = { guides: [], gaps: [] }

const DRAG = {
  move(ctx, g, point) {
    const page = currentPage(ctx.state)
    let dx = point.x - g.from.x
    let dy = point.y - g.from.y
    let marks = NO_GUIDES
    if (!point.free) {
      const moved = { ...g.box, left: g.box.left + dx, top: g.box.top + dy }
      const snap = snapBox(moved, g.targets, canvasPixels(ctx.state.canvas))
      dx += snap.dx
      dy += snap.dy
      const snapped = { ...moved, left: moved.left + snap.dx, top: moved.top + snap.dy }
      marks = { guides: snap.guides, gaps: neighbourGaps(snapped, g.targets) }
    }
    const frames = {}
    const styles = {}
    for (const c of page.components) {
      const f = g.start[c.id]
      if (!f) continue
      frames[c.id] = { ...f, left: f.left + dx, top: f.top + dy }
      styles[c.id] = { ...c.style, left: frames[c.id].left, top: frames[c.id].top }
    }
    ctx.commit('setComponentStyles', styles)
    ctx.commit('setGesture', { ...g, ...marks, readout: readoutOf(frames, point) })
  },
  // The first movement after the press is not used. The lines of the
  // drawn box that the handle moves snap, turned frames included.
  resize(ctx, g, point) {
    if (!g.primed) return ctx.commit('setGesture', { ...g, primed: true })
    const c = byId(currentPage(ctx.state), g.id)
    if (!c) return
    const { frame, guides } = point.free
      ? { frame: resizeTo(g.grip, point), guides: [] }
      : snappedResize(g.grip, point, g.targets, canvasPixels(ctx.state.canvas))
    if (!frame) return
    const marks = { guides, gaps: [] }
    setFrame(ctx, c, frame)
    // A fresh inner style makes the content lay itself out again.
    ctx.commit('setComponentMember', { id: c.id, key: 'innerStyle', value: { ...c.innerStyle } })
    ctx.commit('setGesture', { ...g, ...marks, readout: readoutOf({ [c.id]: { ...c.style, ...frame } }, point) })
  },
  rotate(ctx, g, point) {
    const c = byId(currentPage(ctx.state), g.id)
    if (!c) return
    const turn = Math.atan2(point.y - g.centre.y, point.x - g.centre.x) - g.angle
    const rotate = g.start[g.id].rotate + (turn * 180) / Math.PI
    setFrame(ctx, c, { rotate })
    const frame = { ...g.start[g.id], rotate }
    ctx.commit('setGesture', {
      ...g,
      readout: { ...readoutOf({ [c.id]: frame }, point), angle: Math.round(mod360(rotate)) },
    })
  },
  band(ctx, g, point) {
    ctx.commit('setGesture', { ...g, to: point })
  },
}

function dragTo(ctx, point) {
  const g = ctx.state.gesture
  if (!g) return false
  DRAG[g.kind](ctx, g, point)
  // A band only selects.
  return g.kind !== 'band'
}

// A band selects what it covers; other gestures are one undo step when
// they left a frame somewhere else.
function release({ state, commit }) {
  const g = state.gesture
  if (!g) return false
  commit('setGesture', null)
  const page = currentPage(state)
  if (g.kind === 'band') {
    commit('setSelection', bandSelection(page.components.filter(isPickable), g.from, g.to))
    return false
  }
  const now = framesOf(page, Object.keys(g.start))
  return Object.entries(g.start).some(([id, f]) => now[id] && FRAME.some((k) => now[id][k] !== f[k]))
}

export default [
  { name: 'pressComponent', undo: 'none', perform: pressComponent },
  { name: 'pressCanvas', undo: 'none', perform: pressCanvas },
  { name: 'pressHandle', undo: 'none', perform: pressHandle },
  { name: 'pressRotate', undo: 'none', perform: pressRotate },
  // The frames follow the pointer; the step is taken on release.
  { name: 'dragTo', undo: 'none', edits: true, perform: dragTo },
  { name: 'release', undo: 'snapshot', edits: true, perform: release },
]
