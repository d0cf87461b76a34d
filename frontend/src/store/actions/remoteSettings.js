// The view's remote settings in display mode: how many updates per sheet
// the push log keeps, and the MQTT subscription. The back end stores them
// with the view's data (saved with the view) and never hands the MQTT
// password back: the page sends a new one or none.
import { askApp } from '../../bridge/answers.js'

const action = (name, perform) => ({ name, undo: 'none', perform })

export default [
  action('loadRemoteSettings', async ({ commit }) => {
    const [settings, status] = await Promise.all([askApp('RequestRemoteSettings'), askApp('RequestMqttStatus')])
    if (!settings.ok) return commit('setMessage', settings.error)
    commit('setDisplay', { remoteSettings: settings.value })
    if (status.ok) commit('setDisplay', { mqtt: status.value })
  }),
  // Resolves to the problem's text, or '' once stored and in force.
  action('saveRemoteSettings', async ({ dispatch }, form) => {
    const r = await askApp('RequestSetRemoteSettings', JSON.stringify(form))
    if (!r.ok) return r.error
    await dispatch('loadRemoteSettings')
    return ''
  }),
  action('setMqttStatus', ({ commit }, status) => commit('setDisplay', { mqtt: status })),
]
