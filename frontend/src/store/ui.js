// Waiting on the confirmation dialog; its answer comes back through
// answerConfirm.
let pending = null

export function confirm({ commit }, { title, text }) {
  pending?.(false)
  commit('setAsk', { show: true, title, text })
  return new Promise((resolve) => {
    pending = resolve
  })
}

export function answerConfirm({ commit }, yes) {
  commit('setAsk', { show: false, title: '', text: '' })
  const resolve = pending
  pending = null
  resolve?.(yes)
}

// Failed calls and "Error:" answers end in the message dialog.
export function fail({ commit }, error) {
  commit('showMessage', error instanceof Error ? error.message : String(error))
}
