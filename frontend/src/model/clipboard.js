// Clipboard copies placed by a paste: entry i lands at the point plus
// 10·i pixels both ways. Only top-level copies get new ids; members of a
// pasted group keep theirs.
import cloneDeep from 'lodash/cloneDeep.js'

export function pastedCopies(clipboard, point, newId) {
  return clipboard.map((entry, i) => {
    const copy = cloneDeep(entry)
    copy.id = newId()
    copy.style.left = point.x + 10 * i
    copy.style.top = point.y + 10 * i
    return copy
  })
}
