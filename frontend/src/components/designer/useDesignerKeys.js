// The designer's keyboard shortcuts on the window, while the designer is
// shown: the key map picks the action, this adds what only the page knows
// (the pointer for a paste, the burst of arrow presses).
import { onBeforeUnmount, onMounted } from 'vue'
import { isTypingTarget, keyCommand } from '../../model/keymap.js'
import { lastCanvasPoint } from './canvasPointer.js'

// Arrow presses closer together than this are one burst, one undo step.
const BURST_GAP_MS = 800

// An open dialog keeps the keys for itself.
const dialogOpen = () => Boolean(document.querySelector('.v-overlay--active.v-dialog'))

export function useDesignerKeys(store) {
  let burst = 0
  let lastNudge = 0

  function payloadFor(command) {
    if (command.action === 'paste') return lastCanvasPoint()
    if (command.action !== 'nudge') return command.payload
    const now = performance.now()
    if (now - lastNudge > BURST_GAP_MS) burst += 1
    lastNudge = now
    return { ...command.payload, burst }
  }

  function onKey(e) {
    if (e.defaultPrevented) return
    const command = keyCommand(e, isTypingTarget(e.target))
    if (!command || (dialogOpen() && command.action !== 'toggleWindowFullscreen')) return
    e.preventDefault()
    if (command.action !== 'nudge') lastNudge = 0
    store.dispatch(command.action, payloadFor(command))
  }

  onMounted(() => window.addEventListener('keydown', onKey))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKey))
}
