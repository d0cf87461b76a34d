import { createStore } from 'vuex'
import { markRaw } from 'vue'
import { defaultCanvas, defaultDesignerState } from '../model/records.js'
import { createHistory } from '../model/history.js'
import mutations from './mutations.js'
import getters from './getters.js'
import { defineActions } from './registry.js'
import workspace from './actions/workspace.js'
import project from './actions/project.js'
import canvas from './actions/canvas.js'
import pages from './actions/pages.js'
import gestures from './actions/gestures.js'
import layout from './actions/layout.js'
import clipboard from './actions/clipboard.js'
import properties from './actions/properties.js'
import content from './actions/content.js'
import chartEditor from './actions/chartEditor.js'

// Every action of the designer, registered in one place.
export const ACTIONS = [
  ...workspace,
  ...project,
  ...canvas,
  ...pages,
  ...gestures,
  ...layout,
  ...clipboard,
  ...properties,
  ...content,
  ...chartEditor,
]

export function storeOptions() {
  return {
    state: () => ({
      ...defaultDesignerState(),
      // Workspace state beside the designer record.
      ask: { show: false, title: '', text: '' },
      chartHelpText: '',
      // The reference document of the chart entry whose properties are open.
      chartReference: null,
      display: { views: [], baidukey: '', canvas: defaultCanvas(), index: 0 },
      // The pointer gesture in progress on the canvas, or null.
      gesture: null,
      // The undo history of the document, and its position for the getters.
      history: markRaw(createHistory()),
      undoPosition: { index: -1, size: 0 },
      // Edits counted by the action registry; the count at the last save.
      editCount: 0,
      savedEditCount: 0,
    }),
    getters,
    mutations,
    actions: defineActions(ACTIONS, mutations),
  }
}

export default createStore(storeOptions())
