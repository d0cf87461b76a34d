import { canRedo, canUndo } from '../model/history.js'
import { findComponent } from '../model/pages.js'
import { currentPage } from './mutations.js'

export default {
  page: (state) => currentPage(state),
  selectedIds: (state) => currentPage(state)?.componet_ids ?? [],
  // The one selected component, top-level or group member, or null.
  selected: (state, getters) => {
    const ids = getters.selectedIds
    if (ids.length !== 1) return null
    return findComponent(getters.page.components, ids[0])
  },
  canUndo: (state) => canUndo(currentPage(state)),
  canRedo: (state) => canRedo(state.kaSnapshot, currentPage(state)),
}
