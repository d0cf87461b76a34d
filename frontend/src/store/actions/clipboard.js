// The canvas context menu: copy, cut, paste and delete.
import cloneDeep from 'lodash/cloneDeep.js'
import { currentPage } from '../mutations.js'
import { pastedCopies } from '../../model/clipboard.js'
import { newId } from '../../model/ids.js'

function selectedComponents(page) {
  return page.componet_ids.map((id) => page.components.find((c) => c.id === id)).filter(Boolean)
}

function copy({ state, commit }) {
  const chosen = selectedComponents(currentPage(state))
  if (chosen.length) commit('setClipboard', cloneDeep(chosen))
}

function deleteSelected({ state, commit }) {
  const page = currentPage(state)
  const gone = new Set(page.componet_ids)
  if (gone.size === 0) return false
  commit('setComponents', { components: page.components.filter((c) => !gone.has(c.id)), selection: [] })
}

// Copy then delete: one undo step, the delete's.
async function cut({ dispatch }) {
  await dispatch('copy')
  await dispatch('deleteSelected')
}

// At the canvas point the menu was opened at (or the pointer was last seen
// at), else beside the originals; the last copy is selected.
function paste({ state, commit }, point) {
  if (state.kaCopy.length === 0) return false
  const copies = pastedCopies(state.kaCopy, point ?? null, newId)
  const page = currentPage(state)
  commit('setComponents', { components: [...page.components, ...copies], selection: [copies.at(-1).id] })
}

// Copies of the selection beside it, selected; the clipboard stays.
function duplicate({ state, commit }) {
  const page = currentPage(state)
  const chosen = selectedComponents(page)
  if (chosen.length === 0) return false
  const copies = pastedCopies(chosen, null, newId)
  commit('setComponents', { components: [...page.components, ...copies], selection: copies.map((c) => c.id) })
}

export default [
  { name: 'copy', undo: 'none', perform: copy },
  { name: 'cut', undo: 'none', perform: cut },
  { name: 'deleteSelected', undo: 'snapshot', edits: true, perform: deleteSelected },
  { name: 'paste', undo: 'snapshot', edits: true, perform: paste },
  { name: 'duplicate', undo: 'snapshot', edits: true, perform: duplicate },
]
