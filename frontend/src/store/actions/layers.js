// The layers panel: restacking by drag, and the designer-only hidden and
// locked flags of a component record (display mode does not read them).
import { currentPage } from '../mutations.js'
import { restacked } from '../../model/layers.js'

const FLAGS = new Set(['hidden', 'locked'])

function restackLayer({ state, commit }, { id, to }) {
  const page = currentPage(state)
  const changes = restacked(page.components, id, to)
  if (!changes) return false
  for (const [cid, zIndex] of Object.entries(changes)) {
    const c = page.components.find((x) => x.id === cid)
    commit('setComponentMember', { id: cid, key: 'style', value: { ...c.style, zIndex } })
  }
}

// A hidden component leaves the selection; so does a locked one, which the
// canvas may no longer take.
function setLayerFlag({ state, commit }, { id, flag, value }) {
  if (!FLAGS.has(flag)) return false
  const page = currentPage(state)
  const c = page.components.find((x) => x.id === id)
  if (!c || !!c[flag] === value) return false
  commit('setComponentMember', { id, key: flag, value })
  if (value && page.componet_ids.includes(id)) {
    commit(
      'setSelection',
      page.componet_ids.filter((x) => x !== id),
    )
  }
}

export default [
  { name: 'restackLayer', undo: 'snapshot', edits: true, perform: restackLayer },
  { name: 'setLayerFlag', undo: 'snapshot', edits: true, perform: setLayerFlag },
]
