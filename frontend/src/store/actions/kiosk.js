// An unattended view (the program started with --display): the file opens
// with the password it was given, on the page it showed last, and plays,
// goes full screen and starts the remote service as asked.
import { arm, loadViewCode, readViewCodeInfo } from './display.js'
import { PLAY_MODES } from '../../model/displayRules.js'

const action = (name, perform) => ({ name, undo: 'none', perform })

// The visible page whose id is `id`, or -1.
function pageIndexOf(views, id) {
  return views.findIndex((p) => p.id === id && p.visible !== false)
}

async function startUnattended(context, kiosk) {
  const { commit, dispatch } = context
  commit('setDisplay', { unattended: true })
  if (!(await readViewCodeInfo(context, kiosk.path))) return false
  // Without a password file it is asked for, as for any file.
  if (!kiosk.HasPassword) {
    commit('setDisplay', { askPassword: true, pendingKiosk: kiosk })
    return true
  }
  return (await loadViewCode(context, kiosk.Password)) && dispatch('showUnattended', kiosk)
}

// Once the file is shown: the page, play, full screen and remote service.
async function showUnattended(context, kiosk) {
  const { state, commit, dispatch } = context
  commit('setDisplay', { pendingKiosk: null })
  const resumed = kiosk.Page ? pageIndexOf(state.display.views, kiosk.Page) : -1
  if (resumed >= 0) commit('setDisplay', { index: resumed })
  if (PLAY_MODES.includes(kiosk.Play)) commit('setDisplay', { playMode: kiosk.Play })
  if (kiosk.Interval > 0) await dispatch('setPlayInterval', kiosk.Interval)
  if (kiosk.Fullscreen) await dispatch('setDisplayFullscreen', true)
  else arm(context)
  if (kiosk.Remote && !state.display.remote.running) {
    commit('setDisplay', { remote: { ...state.display.remote, host: kiosk.RemoteHost || state.display.remote.host } })
    await dispatch('toggleRemote')
  }
  return true
}

export default [action('startUnattended', startUnattended), action('showUnattended', showUnattended)]
