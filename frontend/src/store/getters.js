import { findComponent } from '../model/pages.js'
import { currentPage } from './mutations.js'
import { staleComponents } from '../model/freshness.js'

export default {
  page: (state) => currentPage(state),
  selectedIds: (state) => currentPage(state)?.componet_ids ?? [],
  // The one selected component, top-level or group member, or null.
  selected: (state, getters) => {
    const ids = getters.selectedIds
    if (ids.length !== 1) return null
    return findComponent(getters.page.components, ids[0])
  },
  canUndo: (state) => state.undoPosition.index >= 1,
  canRedo: (state) => state.undoPosition.index < state.undoPosition.size - 1,
  // Whether the document changed since it was last saved or opened.
  unsaved: (state) => state.editCount !== state.savedEditCount,
  // Display mode's components whose data is older than they allow.
  staleComponents: (state) => staleComponents(state.display.views, state.display.sheetUpdatedAt, state.display.clock),
}
