// A file the program was launched with, or one a second launch handed over,
// opens where it belongs: a project in the designer, a view code file in
// display mode (its password dialog follows as usual). A view code file
// given with --display is shown unattended, and the page it shows is
// remembered so a restarted program comes back to it.
import { askApp } from './bridge/answers.js'
import { onEvent } from './bridge/backend.js'

let remembering = null

function rememberShownPage(store) {
  if (remembering) return
  remembering = store.watch(
    (state) => state.display.views[state.display.index]?.id,
    async (id) => {
      if (!id) return
      const r = await askApp('RememberKioskPage', id)
      if (!r.ok) console.warn('remember page', r.error)
    },
  )
}

export async function openLaunchFile(store, router) {
  const r = await askApp('TakeLaunchFile')
  const path = r.ok ? r.value?.Path : ''
  if (!path) return
  if (r.value.Kind === 'viewcode') {
    const mode = await askApp('SetupAppMode', '/display')
    if (!mode.ok) return store.dispatch('fail', mode.error)
    await router.push('/display')
    if (!r.value.Kiosk) return store.dispatch('openViewCode', path)
    rememberShownPage(store)
    return store.dispatch('startUnattended', { ...r.value.Kiosk, path })
  }
  await router.push('/')
  return store.dispatch('openProject', path)
}

export function followLaunchFiles(store, router) {
  onEvent('LaunchFilePending', () => openLaunchFile(store, router))
  return openLaunchFile(store, router)
}
