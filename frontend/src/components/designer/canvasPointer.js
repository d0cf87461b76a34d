// Where the pointer was last seen over the canvas, in canvas pixels, for a
// paste by key; null until it has been there.
let last = null

export const lastCanvasPoint = () => last
export function noteCanvasPoint(point) {
  last = point
}
