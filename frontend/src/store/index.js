import { createStore } from 'vuex'
import { markRaw } from 'vue'
import { defaultDesignerState } from '../model/records.js'
import { defaultDisplayState } from '../model/display.js'
import { createHistory } from '../model/history.js'
import designerMutations from './mutations.js'
import displayMutations from './displayMutations.js'
import getters from './getters.js'
import { defineActions } from './registry.js'
import { YES_NO } from './actions/workspace.js'
import workspace from './actions/workspace.js'
import project from './actions/project.js'
import canvas from './actions/canvas.js'
import pages from './actions/pages.js'
import gestures from './actions/gestures.js'
import layout from './actions/layout.js'
import clipboard from './actions/clipboard.js'
import selection from './actions/selection.js'
import layers from './actions/layers.js'
import properties from './actions/properties.js'
import content from './actions/content.js'
import display from './actions/display.js'
import remote from './actions/remote.js'
import remoteSettings from './actions/remoteSettings.js'
import kiosk from './actions/kiosk.js'
import freshness from './actions/freshness.js'
import chartEditor from './actions/chartEditor.js'

const mutations = { ...designerMutations, ...displayMutations }

// Every action of the page, registered in one place.
export const ACTIONS = [
  ...workspace,
  ...project,
  ...canvas,
  ...pages,
  ...gestures,
  ...layout,
  ...clipboard,
  ...selection,
  ...layers,
  ...properties,
  ...content,
  ...display,
  ...remote,
  ...remoteSettings,
  ...kiosk,
  ...freshness,
  ...chartEditor,
]

export function storeOptions() {
  return {
    state: () => ({
      ...defaultDesignerState(),
      // Workspace state beside the designer record.
      ask: { show: false, title: '', text: '', choices: YES_NO },
      chartHelpText: '',
      // The reference document of the chart entry whose properties are open.
      chartReference: null,
      display: defaultDisplayState(),
      // The pointer gesture in progress on the canvas, or null.
      gesture: null,
      // Whether F11 put the designer's window in full screen.
      windowFullscreen: false,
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
