const BOX = ['top', 'left', 'width', 'height']

// Stored geometry is in canvas pixels at the document's zoom; a zoom change
// rewrites every top-level box, in place: only the four numbers of each box
// change, so a frame moves and resizes without its content being handed new
// records. Group members are in percent and stay.
export function rescaleViews(views, fromScale, toScale) {
  for (const page of views) {
    for (const c of page.components) {
      for (const k of BOX) c.style[k] = (c.style[k] / (fromScale / 100)) * (toScale / 100)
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
