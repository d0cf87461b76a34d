// The icon list shows a window of the matches so that thousands of icons
// never become thousands of elements. Six icons a row, 35 pixels a row.
export const DEFAULT_LIST_HEIGHT = 410

export function iconWindowEnd(first, listHeight = DEFAULT_LIST_HEIGHT) {
  return Math.floor((first + (listHeight / 35) * 6 + 5) / 6) * 6
}

// The wheel moves the first index by 60 while there is room that way.
export function scrollIconWindow(first, deltaY, matches) {
  if (deltaY < 0 && first >= 60) return first - 60
  if (deltaY > 0 && first < matches - 60) return first + 60
  return first
}

export function matchIcons(names, text) {
  const t = text.trim().toLowerCase()
  return t ? names.filter((n) => n.toLowerCase().includes(t)) : names
}
