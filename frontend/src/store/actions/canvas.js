// Drops on the canvas, the page strip and the page's undo history.
import cloneDeep from 'lodash/cloneDeep.js'
import { createComponent } from '../../model/types.js'
import { findTemplate } from '../../charts/templates.js'
import { currentPage } from '../mutations.js'
import { renderThumbnail } from '../thumbnails.js'
import { undoable } from '../undoable.js'

export async function snapshot({ state, commit }) {
  commit('snapshot')
  const index = state.kaCtrlIndex
  const shot = await renderThumbnail()
  if (shot && state.kaViews[index]) commit('setPageField', { key: 'shot', value: shot, index })
}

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

// A palette drop at (x, y) canvas pixels; other payloads are ignored.
export const dropOnCanvas = undoable(({ state, commit }, { payload, x, y }) => {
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
})

export const selectPage = undoable(({ commit }, index) => {
  commit('selectPage', index)
})

export const insertPageAfter = undoable(({ commit }, index) => {
  commit('insertPageAfter', index)
})

export const deletePage = undoable(({ commit }, index) => {
  commit('deletePage', index)
})

// Undo and redo walk the history; they take no snapshot themselves.
export function undo({ commit }) {
  commit('stepHistory', -1)
}

export function redo({ commit }) {
  commit('stepHistory', 1)
}
