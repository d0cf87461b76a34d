// Changes made on the canvas and in the page strip. Selection, moving,
// resizing, stacking, alignment, grouping and the clipboard plug in here.
import cloneDeep from 'lodash/cloneDeep.js'
import { createComponent } from '../../model/types.js'
import { findTemplate } from '../../charts/templates.js'
import { currentPage } from '../mutations.js'
import { renderThumbnail } from '../thumbnails.js'
import { lowered, raised, toBottom, toTop } from '../../model/stacking.js'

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

const STACKING = { raise: raised, lower: lowered, top: toTop, bottom: toBottom }

// "上移一层", "下移一层", "移到等层", "移到底层" on the selection; no snapshot.
export function stack({ state, commit }, how) {
  const page = currentPage(state)
  for (const id of page.componet_ids) {
    const c = page.components.find((x) => x.id === id)
    if (!c) continue
    const zIndex = STACKING[how](c, page.components)
    commit('setComponentMember', { id, key: 'style', value: { ...c.style, zIndex } })
  }
}

// A press on a component: with several selected and no Ctrl the selection
// stays (and gains it), Ctrl toggles, otherwise it becomes the only one.
export function pressComponent({ state, commit }, id) {
  const ids = currentPage(state).componet_ids
  if (state.control_pressed) {
    commit('setSelection', ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id])
  } else if (ids.length > 1) {
    if (!ids.includes(id)) commit('setSelection', [...ids, id])
  } else commit('setSelection', [id])
  commit('resetChartPath')
}
