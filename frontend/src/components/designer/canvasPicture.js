// Renders the canvas element into the PNG bytes of an exported thumbnail
// (the page strip draws its own, see pageSketch.js).
import html2canvas from 'html2canvas'

// Pictures show the page, never the editing marks of a selection.
const isEditingMark = (el) => el.classList?.contains('ka-handle') || el.classList?.contains('ka-rotate')
function hideOutlines(doc) {
  for (const frame of doc.querySelectorAll('.ka-frame')) frame.style.outline = 'none'
}

async function draw(element) {
  return html2canvas(element, {
    backgroundColor: null,
    scale: 1,
    logging: false,
    useCORS: true,
    ignoreElements: isEditingMark,
    onclone: hideOutlines,
  })
}

export async function canvasPngBytes(element) {
  const canvas = await draw(element)
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'))
  return Array.from(new Uint8Array(await blob.arrayBuffer()))
}
