// The layout commands of the top bar on the current selection. Stacking
// and alignment take no undo snapshot; distributing, grouping and
// ungrouping do.
import { currentPage } from '../mutations.js'
import { lowered, raised, toBottom, toTop } from '../../model/stacking.js'
import { aligned } from '../../model/align.js'
import { distributed } from '../../model/distribute.js'
import { grouped, ungrouped } from '../../model/grouping.js'
import { createComponent } from '../../model/types.js'

const STACKING = { raise: raised, lower: lowered, top: toTop, bottom: toBottom }

// "上移一层", "下移一层", "移到等层", "移到底层".
function stack({ state, commit }, how) {
  const page = currentPage(state)
  for (const id of page.componet_ids) {
    const c = page.components.find((x) => x.id === id)
    if (!c) continue
    const zIndex = STACKING[how](c, page.components)
    commit('setComponentMember', { id, key: 'style', value: { ...c.style, zIndex } })
  }
}

// how: left, centre, right ("左对齐", "垂直对齐", "右对齐"), top, middle,
// bottom ("上对齐", "水平对齐", "下对齐").
function align({ state, commit }, how) {
  const page = currentPage(state)
  for (const [id, style] of Object.entries(aligned(page.components, page.componet_ids, how))) {
    commit('setComponentMember', { id, key: 'style', value: style })
  }
}

// axis: horizontal or vertical; three or more selected.
function distribute({ state, commit }, axis) {
  const page = currentPage(state)
  const styles = distributed(page.components, page.componet_ids, axis)
  if (Object.keys(styles).length === 0) return false
  commit('setComponentStyles', styles)
}

function group({ state, commit }) {
  const page = currentPage(state)
  if (page.componet_ids.length < 2) return false
  const made = createComponent('KaGroup')
  made.customName = `${made.typeName}-${state.kaCounter}`
  made.style.zIndex = page.z_index
  commit('bumpCounter')
  commit('setComponents', { components: grouped(page.components, page.componet_ids, made), selection: [made.id] })
}

// The freed members end up selected.
function ungroup({ state, commit }) {
  const page = currentPage(state)
  const g = page.componet_ids.length === 1 && page.components.find((c) => c.id === page.componet_ids[0])
  if (!g || g.component !== 'KaGroup') return false
  commit('setComponents', { components: ungrouped(page.components, g.id), selection: g.components.map((m) => m.id) })
}

export default [
  { name: 'stack', undo: 'none', edits: true, perform: stack },
  { name: 'align', undo: 'none', edits: true, perform: align },
  { name: 'distribute', undo: 'snapshot', edits: true, perform: distribute },
  { name: 'group', undo: 'snapshot', edits: true, perform: group },
  { name: 'ungroup', undo: 'snapshot', edits: true, perform: ungroup },
]
