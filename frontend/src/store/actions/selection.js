// Selection commands of the keyboard and the layers panel, and the arrow
// keys' nudge.
import { currentPage } from '../mutations.js'
import { isPickable } from '../../model/layers.js'

// Selecting from the layers panel: Ctrl toggles, else the only one.
function selectLayer({ state, commit }, { id, toggle = false }) {
  const ids = currentPage(state).componet_ids
  if (!toggle) return commit('setSelection', [id])
  commit('setSelection', ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id])
}

// Arrow keys move the selected top-level components that are not locked.
// A burst of presses is one undo step: the keyboard sends the same burst
// number while the keys come in quick succession.
function nudge({ state, commit }, { dx, dy }) {
  const page = currentPage(state)
  const chosen = new Set(page.componet_ids)
  const moving = page.components.filter((c) => chosen.has(c.id) && !c.locked)
  if (moving.length === 0) return false
  commit(
    'setComponentStyles',
    Object.fromEntries(moving.map((c) => [c.id, { ...c.style, left: c.style.left + dx, top: c.style.top + dy }])),
  )
}

export default [
  {
    name: 'selectAll',
    undo: 'none',
    perform({ state, commit }) {
      commit(
        'setSelection',
        currentPage(state)
          .components.filter(isPickable)
          .map((c) => c.id),
      )
    },
  },
  { name: 'clearSelection', undo: 'none', perform: ({ commit }) => commit('setSelection', []) },
  { name: 'selectLayer', undo: 'none', perform: selectLayer },
  {
    name: 'nudge',
    undo: 'coalesce',
    edits: true,
    coalesce: (p) => (p.burst == null ? null : p.burst),
    perform: nudge,
  },
]
