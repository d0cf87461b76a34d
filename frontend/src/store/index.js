import { createStore } from 'vuex'
import { defaultCanvas, defaultDesignerState } from '../model/records.js'
import mutations from './mutations.js'
import * as ui from './ui.js'
import * as project from './actions/project.js'
import * as canvas from './actions/canvas.js'
import * as gestures from './actions/gestures.js'
import * as layout from './actions/layout.js'
import * as clipboard from './actions/clipboard.js'
import getters from './getters.js'

export function storeOptions() {
  return {
    state: () => ({
      ...defaultDesignerState(),
      // Workspace state beside the designer record.
      ask: { show: false, title: '', text: '' },
      chartHelpText: '',
      display: { views: [], baidukey: '', canvas: defaultCanvas(), index: 0 },
      // The pointer gesture in progress on the canvas, or null.
      gesture: null,
    }),
    getters,
    mutations,
    actions: { ...ui, ...project, ...canvas, ...gestures, ...layout, ...clipboard },
  }
}

export default createStore(storeOptions())
