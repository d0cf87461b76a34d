// Drops on the canvas, the zoom, and the page's undo history.
import cloneDeep from 'lodash/cloneDeep.js'
import { createComponent } from '../../model/types.js'
import { findTemplate } from '../../charts/templates.js'
import { currentPage } from '../mutations.js'
import { refreshThumbnail } from '../undoSteps.js'

function componentFor(payload) {
  switch (payload?.type) {
    case 'comp':
      return createComponent(payload.value)
    case 'icon':
      return createComponent('KaSVGIcon', { iconName: payload.value })
    case 'chart': {
      const t = findTemplate(payload.value)
      return t ? createComponent('KaChart', { chartOption: cloneDeep(t.option) }) : null
    }
    default:
      return null
  }
}

export default [
  // The designer starts with one page and the first step of its history.
  {
    name: 'startDesigner',
    undo: 'snapshot',
    perform({ state, commit }) {
      if (state.kaViews.length > 0) return false
      commit('ensurePage')
    },
  },
  // A palette drop at (x, y) canvas pixels; other payloads are ignored.
  {
    name: 'dropOnCanvas',
    undo: 'snapshot',
    edits: true,
    perform({ state, commit }, { payload, x, y }) {
      let component
      try {
        component = componentFor(payload)
      } catch {
        return false
      }
      if (!component) return false
      const grow = 1 + state.canvas.scale / 100
      Object.assign(component.style, {
        top: y,
        left: x,
        width: component.style.width * grow,
        height: component.style.height * grow,
        zIndex: currentPage(state).z_index,
      })
      component.customName = `${component.typeName}-${state.kaCounter}`
      commit('bumpCounter')
      commit('addComponent', component)
      commit('setBoarding', 1)
      commit('resetChartPath')
    },
  },
  // Stored geometry follows the zoom; the zoom itself is no undo step.
  {
    name: 'setZoom',
    undo: 'none',
    edits: true,
    perform({ state, commit }, scale) {
      if (scale === state.canvas.scale) return false
      commit('setScale', scale)
    },
  },
  // Frames drawn at an older zoom catch up with their records.
  { name: 'redrawFrames', undo: 'none', perform: ({ commit }, ids) => commit('renewStyles', ids) },
  {
    name: 'undo',
    undo: 'none',
    edits: true,
    perform(context) {
      if (context.state.undoPosition.index < 1) return false
      context.commit('stepHistory', -1)
      refreshThumbnail(context)
    },
  },
  {
    name: 'redo',
    undo: 'none',
    edits: true,
    perform(context) {
      const { index, size } = context.state.undoPosition
      if (index >= size - 1) return false
      context.commit('stepHistory', 1)
      refreshThumbnail(context)
    },
  },
]
