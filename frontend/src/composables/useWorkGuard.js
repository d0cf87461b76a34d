import { onBeforeUnmount, onMounted, watch } from 'vue'
import { emitEvent, onEvent } from '../bridge/backend.js'

// Keys that would reload the page and throw the design away.
const RELOAD_KEYS = new Set(['F5', 'BrowserRefresh'])
export function reloadsPage(e) {
  if (RELOAD_KEYS.has(e.key)) return true
  return (e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'r'
}

// Fields keep their text-editing menu; elsewhere the web view's own menu
// (back, forward, reload) is never offered.
export function editsText(target) {
  return Boolean(target?.closest?.('input, textarea, [contenteditable="true"]'))
}

// The project's file name, marked while it has unsaved changes.
export function projectName(path, unsaved) {
  const name = path ? path.split(/[\\/]/).pop() : '未命名工程'
  return `${unsaved ? '* ' : ''}${name}`
}

// Keeps the designer's work from being lost: the unsaved mark in the window
// title, the back end told whether closing must ask the designer first, and
// no key or menu that reloads the page.
export function useWorkGuard(store) {
  const onKey = (e) => {
    if (reloadsPage(e)) e.preventDefault()
  }
  const onMenu = (e) => {
    if (!e.defaultPrevented && !editsText(e.target)) e.preventDefault()
  }
  let off = null
  const stop = watch(
    [() => store.getters.unsaved, () => store.state.kaFilePath],
    ([unsaved, path]) => {
      document.title = `${projectName(path, unsaved)} - Dalvero`
      emitEvent('UIDocumentState', unsaved ? 'unsaved' : 'saved')?.catch?.(() => {})
    },
    { immediate: true },
  )
  onMounted(() => {
    window.addEventListener('keydown', onKey, true)
    window.addEventListener('contextmenu', onMenu)
    off = onEvent('UIAskBeforeClose', () => store.dispatch('quit'))
  })
  onBeforeUnmount(() => {
    stop()
    off?.()
    window.removeEventListener('keydown', onKey, true)
    window.removeEventListener('contextmenu', onMenu)
  })
}
