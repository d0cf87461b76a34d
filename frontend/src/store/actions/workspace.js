import { shell } from '../../bridge/backend.js'

// The workspace around the document: dialogs, messages, the property tab,
// the chart path, modifier keys. None of these is an edit or an undo step.
const workspace = (name, perform) => ({ name, undo: 'none', perform })

// Waiting on the confirmation dialog; its answer comes back through
// answerConfirm.
let pending = null

// The buttons of a plain question: "确定" answers true, "取消" false.
export const YES_NO = [
  { value: true, text: '确定', color: 'red', test: 'confirm-yes' },
  { value: false, text: '取消', test: 'confirm-no' },
]

export default [
  // Resolves the value of the chosen button; a newer question cancels an
  // older one (its last button).
  workspace('confirm', ({ commit, state }, { title, text, choices = YES_NO }) => {
    pending?.(state.ask.choices.at(-1).value)
    commit('setAsk', { show: true, title, text, choices })
    return new Promise((resolve) => {
      pending = resolve
    })
  }),
  workspace('answerConfirm', ({ commit, state }, value) => {
    commit('setAsk', { show: false, title: '', text: '', choices: state.ask.choices })
    const resolve = pending
    pending = null
    resolve?.(value)
  }),
  // Shown in the message dialog; the busy dialog closes first.
  workspace('showMessage', ({ commit }, text) => commit('setMessage', text)),
  workspace('closeMessage', ({ commit }) => commit('setMessageShown', false)),
  // A failed call: its error (an Error or a text) in the message dialog.
  workspace('fail', ({ commit }, error) =>
    commit('setMessage', error instanceof Error ? error.message : String(error)),
  ),
  workspace('setBusy', ({ commit }, on) => commit('setLoader', on)),
  // flag: one of the designer record's dialog flags (kaShowHelp, …).
  workspace('openDialog', ({ commit }, flag) => commit('setFlag', { name: flag, value: true })),
  workspace('closeDialog', ({ commit }, flag) => commit('setFlag', { name: flag, value: false })),
  workspace('showChartHelp', ({ commit }, text) => commit('setChartHelp', text)),
  workspace('showBoard', ({ commit }, n) => commit('setBoarding', n)),
  workspace('cutBreadcrumb', ({ commit }, index) => commit('setBreadcrumbEnd', index)),
  // F11 in the designer: the window goes full screen and back.
  workspace('toggleWindowFullscreen', async ({ commit, state }) => {
    const on = !state.windowFullscreen
    commit('setFlag', { name: 'windowFullscreen', value: on })
    try {
      await shell(on ? 'WindowFullscreen' : 'WindowUnfullscreen')
    } catch (e) {
      console.warn('window full screen', e)
    }
  }),
  workspace('trackKeys', ({ commit }, keys) => commit('setKeys', keys)),
]
