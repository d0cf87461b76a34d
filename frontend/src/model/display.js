import cloneDeep from 'lodash/cloneDeep.js'

function markDisplayed(components) {
  for (const c of components) {
    c.style.displayMode = true
    markDisplayed(c.components || [])
  }
}

// A deep copy of the pages for a view code file: every component, group
// members included, renders from the display side.
export function displayViews(views) {
  const copy = cloneDeep(views)
  for (const page of copy) markDisplayed(page.components)
  return copy
}

export function displayDocument(views, baidukey) {
  return { baidukey, views }
}

// The info text travels unencrypted beside the view: never the password.
export function infoText(canvas) {
  return JSON.stringify({ ...canvas, passwd: '' })
}

// The snapshot the back end keeps for the remote console; plain JSON drops
// functions and undefined members.
export function componentsSnapshot(views) {
  return JSON.stringify(views)
}
