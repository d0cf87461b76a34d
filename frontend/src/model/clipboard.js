// Clipboard copies placed by a paste: entry i lands at the point plus
// 10·i pixels both ways; without a point each copy lands 10 pixels off its
// original (a duplicate, a paste by key before the pointer was on the
// canvas). Only top-level copies get new ids; members of a pasted group
// keep theirs.
import cloneDeep from 'lodash/cloneDeep.js'

export function pastedCopies(clipboard, point, newId) {
  return clipboard.map((entry, i) => {
    const copy = cloneDeep(entry)
    copy.id = newId()
    copy.style.left = point ? point.x + 10 * i : entry.style.left + 10
    copy.style.top = point ? point.y + 10 * i : entry.style.top + 10
    return copy
  })
}
