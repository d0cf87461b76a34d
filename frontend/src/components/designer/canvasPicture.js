// Renders the canvas element into pictures: PNG bytes for exported
// thumbnails, a small data address for the page strip.
import html2canvas from 'html2canvas'

async function draw(element, scale) {
  return html2canvas(element, { backgroundColor: null, scale, logging: false, useCORS: true })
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
