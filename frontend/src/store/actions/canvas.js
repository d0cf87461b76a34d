// Changes made on the canvas and in the page strip. Selection, moving,
// resizing, stacking, alignment, grouping and the clipboard plug in here.
import cloneDeep from 'lodash/cloneDeep.js'
import { createComponent } from '../../model/types.js'
import { findTemplate } from '../../charts/templates.js'
import { currentPage } from '../mutations.js'
import { renderThumbnail } from '../thumbnails.js'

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

// A palette drop at (x, y) canvas pixels.
export async function dropOnCanvas({ state, commit, dispatch }, { payload, x, y }) {
  let component
  try {
    component = componentFor(payload)
  } catch {
    return
  }
  if (!component) return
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
  await dispatch('snapshot')
}

export function selectPage({ commit, dispatch }, index) {
  commit('selectPage', index)
  return dispatch('snapshot')
}

export function insertPageAfter({ commit, dispatch }, index) {
  commit('insertPageAfter', index)
  return dispatch('snapshot')
}

export function deletePage({ commit, dispatch }, index) {
  commit('deletePage', index)
  return dispatch('snapshot')
}

export function undo({ commit }) {
  commit('stepHistory', -1)
}

export function redo({ commit }) {
  commit('stepHistory', 1)
}
