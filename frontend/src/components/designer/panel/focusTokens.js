// A new token each time an editor gains focus (or a picker opens): the
// edits made under one token coalesce into one undo step.
let last = 0

export function nextFocus() {
  last += 1
  return last
}
