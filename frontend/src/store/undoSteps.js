// Taking an undo step of the document, and the page strip's thumbnail that
// follows it once the canvas has drawn the change.
import { renderThumbnail } from './thumbnails.js'

// The picture waits until the steps have stopped for a while and no
// gesture is running, so it never competes with one.
const THUMBNAIL_DELAY = 1000
let thumbnailTimer = 0

// One picture per burst of steps: typing must not render the canvas per key.
function scheduleThumbnail(context) {
  const { state, commit } = context
  clearTimeout(thumbnailTimer)
  thumbnailTimer = setTimeout(async () => {
    if (state.gesture) return scheduleThumbnail(context)
    const id = state.kaViews[state.kaCtrlIndex]?.id
    const shot = await renderThumbnail()
    if (shot && id) commit('setPageShot', { id, shot })
  }, THUMBNAIL_DELAY)
}

export function recordStep(context, key) {
  context.commit('recordHistory', key)
  scheduleThumbnail(context)
}

export function refreshThumbnail(context) {
  scheduleThumbnail(context)
}
