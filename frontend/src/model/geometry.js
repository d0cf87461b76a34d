const BOX = ['top', 'left', 'width', 'height']

// Stored geometry is in canvas pixels at the document's zoom; a zoom change
// rewrites every top-level box. Group members are in percent and stay.
export function rescaleViews(views, fromScale, toScale) {
  return views.map((page) => ({
    ...page,
    components: page.components.map((c) => {
      const style = { ...c.style }
      for (const k of BOX) style[k] = (style[k] / (fromScale / 100)) * (toScale / 100)
      return { ...c, style }
    }),
  }))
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
