// Renders the canvas element into pictures: PNG bytes for exported
// thumbnails, a small data address for the page strip.
import html2canvas from 'html2canvas'

// Pictures show the page, never the editing marks of a selection.
const isEditingMark = (el) => el.classList?.contains('ka-handle') || el.classList?.contains('ka-rotate')
function hideOutlines(doc) {
  for (const frame of doc.querySelectorAll('.ka-frame')) frame.style.outline = 'none'
}

async function draw(element, scale) {
  return html2canvas(element, {
    backgroundColor: null,
    scale,
    logging: false,
    useCORS: true,
    ignoreElements: isEditingMark,
    onclone: hideOutlines,
  })
}

export async function canvasPngBytes(element) {
  const canvas = await draw(element, 1)
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'))
  return Array.from(new Uint8Array(await blob.arrayBuffer()))
}

export async function canvasThumbnail(element) {
  const canvas = await draw(element, 0.25)
  return canvas.toDataURL('image/png')
}
