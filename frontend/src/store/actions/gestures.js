// Pointer gestures on the canvas, in canvas pixels: a press starts one, the
// pointer drags it, the release ends it. The stage turns mouse events into
// these calls. Moving, resizing and rotating take an undo snapshot on
// release when the frames differ from where they started.
import { currentPage } from '../mutations.js'
import { bandSelection, pressedSelection } from '../../model/selection.js'
import { resizeTo, startResize } from '../../model/resize.js'
import { canvasPixels } from '../../model/geometry.js'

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

// Selection rule, outer style tab (charts keep theirs), chart path at its
// root; a left press then moves the whole selection.
function pressComponent({ state, commit }, { id, point, button = 0 }) {
  const page = currentPage(state)
  const c = byId(page, id)
  if (!c) return
  if (c.component !== 'KaChart') commit('setBoarding', 1)
  commit('resetChartPath')
  commit('setSelection', pressedSelection(page.componet_ids, id, state.control_pressed))
  if (button !== 0) return
  commit('setGesture', { kind: 'move', from: point, start: framesOf(page, page.componet_ids) })
}

// An empty spot clears the selection; any but the right button draws a band.
function pressCanvas({ commit }, { point, button = 0 }) {
  commit('setSelection', [])
  if (button !== 2) commit('setGesture', { kind: 'band', from: point, to: point })
}

function pressHandle({ state, commit }, { id, handle }) {
  const c = byId(currentPage(state), id)
  if (!c) return
  const start = { [id]: frameOf(c.style) }
  commit('setGesture', { kind: 'resize', id, grip: startResize(start[id], handle), primed: false, start })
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

const DRAG = {
  move(ctx, g, point) {
    const page = currentPage(ctx.state)
    const dx = point.x - g.from.x
    const dy = point.y - g.from.y
    for (const [id, f] of Object.entries(g.start)) {
      const c = byId(page, id)
      if (c) setFrame(ctx, c, { left: f.left + dx, top: f.top + dy })
    }
  },
  // The first movement after the press is not used.
  resize(ctx, g, point) {
    if (!g.primed) return ctx.commit('setGesture', { ...g, primed: true })
    const c = byId(currentPage(ctx.state), g.id)
    const frame = c && resizeTo(g.grip, point)
    if (!frame) return
    setFrame(ctx, c, frame)
    // A fresh inner style makes the content lay itself out again.
    ctx.commit('setComponentMember', { id: c.id, key: 'innerStyle', value: { ...c.innerStyle } })
  },
  rotate(ctx, g, point) {
    const c = byId(currentPage(ctx.state), g.id)
    if (!c) return
    const turn = Math.atan2(point.y - g.centre.y, point.x - g.centre.x) - g.angle
    setFrame(ctx, c, { rotate: g.start[g.id].rotate + (turn * 180) / Math.PI })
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
    commit('setSelection', bandSelection(page.components, g.from, g.to))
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
