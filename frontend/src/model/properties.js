// Property editors, declared beside the records they edit (component types
// in types.js, the canvas in records.js) and drawn by one editor component.
// A property is { key, title, editor }; editor kinds:
//   number { min?, max?, step? }   list { choices }   colour   switch
//   text   file { pattern }        area (several lines)
export const number = (bounds = {}) => ({ kind: 'number', ...bounds })
export const list = (choices) => ({ kind: 'list', choices })
export const COLOUR = { kind: 'colour' }
export const SWITCH = { kind: 'switch' }
export const TEXT = { kind: 'text' }
export const AREA = { kind: 'area' }
export const file = (pattern) => ({ kind: 'file', pattern })
export const property = (key, title, editor) => ({ key, title, editor })

// What an edit stores. Numbers typed become numbers; text that is not a
// number, or a number outside the editor's bounds, keeps the old value.
// Switches store booleans; the other editors store what they show.
export function propertyValue(editor, input, old) {
  if (editor.kind === 'number') {
    const n = Number(input)
    if (input === '' || input === null || !Number.isFinite(n)) return old
    if (n < (editor.min ?? -Infinity) || n > (editor.max ?? Infinity)) return old
    return n
  }
  if (editor.kind === 'switch') return input === true || input === 'true'
  return input
}
