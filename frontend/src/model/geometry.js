const BOX = ['top', 'left', 'width', 'height']

// Stored geometry is in canvas pixels at the document's zoom; a zoom change
// rewrites every top-level box. Each component gets a new outer style
// record, so one still holding the old one keeps the box it was drawn with.
// Group members are in percent and stay.
export function rescaleViews(views, fromScale, toScale) {
  for (const page of views) {
    for (const c of page.components) {
      const box = Object.fromEntries(BOX.map((k) => [k, (c.style[k] / (fromScale / 100)) * (toScale / 100)]))
      c.style = { ...c.style, ...box }
    }
  }
}

// Display mode: a stored length to screen pixels for a display area of
// `area` pixels along the same axis.
export function toScreen(value, area, designLength, storedScale) {
  return (value * area) / ((designLength * storedScale) / 100)
}

export function canvasPixels(canvas) {
  return {
    width: (canvas.width * canvas.scale) / 100,
    height: (canvas.height * canvas.scale) / 100,
  }
}
