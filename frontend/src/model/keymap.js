// The designer's keyboard: which key press runs which action. Keys typed
// into a field stay the field's, except F11, which belongs to the window.
//
// A binding is { key(s), ctrl, shift, action, payload?, help }. Ctrl stands
// for Ctrl or Cmd. `shift: null` accepts either.

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }
const SHIFT_STEP = 10

const BINDINGS = [
  { keys: ['Delete', 'Backspace'], action: 'deleteSelected', help: ['Delete / Backspace', '删除所选组件'] },
  { keys: ['z'], ctrl: true, action: 'undo', help: ['Ctrl+Z', '撤销'] },
  { keys: ['z'], ctrl: true, shift: true, action: 'redo', help: ['Ctrl+Shift+Z / Ctrl+Y', '重做'] },
  { keys: ['y'], ctrl: true, action: 'redo' },
  { keys: ['c'], ctrl: true, action: 'copy', help: ['Ctrl+C', '复制组件'] },
  { keys: ['x'], ctrl: true, action: 'cut', help: ['Ctrl+X', '剪切组件'] },
  { keys: ['v'], ctrl: true, action: 'paste', help: ['Ctrl+V', '粘贴组件（在指针处）'] },
  { keys: ['d'], ctrl: true, action: 'duplicate', help: ['Ctrl+D', '原位复制一份'] },
  { keys: ['a'], ctrl: true, action: 'selectAll', help: ['Ctrl+A', '选择本页全部组件'] },
  { keys: Object.keys(ARROWS), shift: null, action: 'nudge', help: ['方向键 (Shift)', '移动 1 像素（10 像素）'] },
  { keys: ['g'], ctrl: true, action: 'group', help: ['Ctrl+G', '组合'] },
  { keys: ['g'], ctrl: true, shift: true, action: 'ungroup', help: ['Ctrl+Shift+G', '拆分'] },
  { keys: ['s'], ctrl: true, action: 'saveProject', help: ['Ctrl+S', '保存工程'] },
  {
    keys: ['s'],
    ctrl: true,
    shift: true,
    action: 'saveProject',
    payload: { askPath: true },
    help: ['Ctrl+Shift+S', '另存工程'],
  },
  { keys: ['o'], ctrl: true, action: 'openProject', help: ['Ctrl+O', '打开工程'] },
  { keys: ['n'], ctrl: true, action: 'newProject', help: ['Ctrl+N', '新建工程'] },
  { keys: ['Escape'], action: 'clearSelection', help: ['Esc', '取消选择'] },
  { keys: ['F11'], action: 'toggleWindowFullscreen', inFields: true, help: ['F11', '窗口全屏 / 还原'] },
]

// The shortcuts list of the help dialog: [keys, what they do].
export const SHORTCUTS = BINDINGS.filter((b) => b.help).map((b) => b.help)

// A key event (or any { key, ctrlKey, metaKey, shiftKey, altKey }) to
// { action, payload } or null. inField: the focus is in a text field.
export function keyCommand(e, inField = false) {
  const key = e.key?.length === 1 ? e.key.toLowerCase() : e.key
  const ctrl = e.ctrlKey || e.metaKey
  const binding = BINDINGS.find(
    (b) =>
      b.keys.includes(key) &&
      !!b.ctrl === ctrl &&
      (b.shift === null || !!b.shift === e.shiftKey) &&
      !e.altKey &&
      (!inField || b.inFields),
  )
  if (!binding) return null
  if (binding.action === 'nudge') {
    const step = e.shiftKey ? SHIFT_STEP : 1
    const [x, y] = ARROWS[key]
    return { action: 'nudge', payload: { dx: x * step, dy: y * step } }
  }
  return { action: binding.action, payload: binding.payload }
}

// Whether the element takes typed text (inputs other than buttons and
// boxes, text areas, selects, editable content).
export function isTypingTarget(el) {
  if (!el || !el.tagName) return false
  if (el.isContentEditable) return true
  const tag = el.tagName.toLowerCase()
  if (tag === 'textarea' || tag === 'select') return true
  if (tag !== 'input') return false
  return !['button', 'checkbox', 'radio', 'range', 'submit', 'reset', 'file', 'color'].includes(el.type)
}
