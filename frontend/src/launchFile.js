// A file the program was launched with, or one a second launch handed over,
// opens where it belongs: a project in the designer, a view code file in
// display mode (its password dialog follows as usual).
import { askApp } from './bridge/answers.js'
import { onEvent } from './bridge/backend.js'

export async function openLaunchFile(store, router) {
  const r = await askApp('TakeLaunchFile')
  const path = r.ok ? r.value?.Path : ''
  if (!path) return
  if (r.value.Kind === 'viewcode') {
    const mode = await askApp('SetupAppMode', '/display')
    if (!mode.ok) return store.dispatch('fail', mode.error)
    await router.push('/display')
    return store.dispatch('openViewCode', path)
  }
  await router.push('/')
  return store.dispatch('openProject', path)
}

export function followLaunchFiles(store, router) {
  onEvent('LaunchFilePending', () => openLaunchFile(store, router))
  return openLaunchFile(store, router)
}
