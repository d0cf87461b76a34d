// The canvas registers how it renders itself into a picture; snapshots use
// it for the page strip's thumbnails. Nothing registered: no thumbnail.
let renderer = null

export function setThumbnailRenderer(fn) {
  renderer = fn
}

export async function renderThumbnail() {
  if (!renderer) return ''
  try {
    return await renderer()
  } catch {
    return ''
  }
}
