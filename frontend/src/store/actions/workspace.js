// The workspace around the document: dialogs, messages, the property tab,
// the chart path, modifier keys. None of these is an edit or an undo step.
const workspace = (name, perform) => ({ name, undo: 'none', perform })

// Waiting on the confirmation dialog; its answer comes back through
// answerConfirm.
let pending = null

export default [
  workspace('confirm', ({ commit }, { title, text }) => {
    pending?.(false)
    commit('setAsk', { show: true, title, text })
    return new Promise((resolve) => {
      pending = resolve
    })
  }),
  workspace('answerConfirm', ({ commit }, yes) => {
    commit('setAsk', { show: false, title: '', text: '' })
    const resolve = pending
    pending = null
    resolve?.(yes)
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
  workspace('trackKeys', ({ commit }, keys) => commit('setKeys', keys)),
]
