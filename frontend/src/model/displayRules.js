// The rules of display mode as plain functions: fitting a page into the
// display area, where keys, clicks and the play timer move, the password
// change checks and what a pushed component update changes.

// The page fitted into an area of areaWidth × areaHeight pixels, and the zoom
// that fitting gives (100 × shown width / canvas width).
export function fitPage(areaWidth, areaHeight, canvasWidth, canvasHeight) {
  if (!(areaWidth > 0 && areaHeight > 0 && canvasWidth > 0 && canvasHeight > 0)) {
    return { width: 0, height: 0, scale: 0 }
  }
  const wide = canvasHeight / areaHeight < canvasWidth / areaWidth
  const width = wide ? areaWidth : (areaHeight * canvasWidth) / canvasHeight
  const height = wide ? (areaWidth * canvasHeight) / canvasWidth : areaHeight
  return { width, height, scale: (100 * width) / canvasWidth }
}

// Factors from stored geometry (canvas pixels at the stored zoom) to screen
// pixels of the fitted page.
export function screenFactors(shown, canvas, storedZoom) {
  const sx = (canvas.width * storedZoom) / 100
  const sy = (canvas.height * storedZoom) / 100
  return { x: sx > 0 ? shown.width / sx : 0, y: sy > 0 ? shown.height / sy : 0 }
}

// Indexes of the pages display mode offers.
export function visibleIndexes(views) {
  return views.flatMap((p, i) => (p.visible === false ? [] : [i]))
}

// The page index a step of delta (−1 or +1) leads to, staying inside the
// visible pages.
export function steppedPage(views, index, delta) {
  const shown = visibleIndexes(views)
  const at = shown.indexOf(index)
  if (at < 0) return shown[0] ?? -1
  return shown[Math.min(shown.length - 1, Math.max(0, at + delta))]
}

export const PLAY_MODES = ['manual', 'loop', 'random']

// The page the play timer shows next, or null when it stops (one page) or
// stays (manual). random() gives a number in [0, 1).
export function playedPage(views, index, mode, random = Math.random) {
  const shown = visibleIndexes(views)
  if (shown.length <= 1) return null
  const at = Math.max(0, shown.indexOf(index))
  if (mode === 'loop') return shown[(at + 1) % shown.length]
  if (mode === 'random') {
    const others = shown.filter((_, i) => i !== at)
    return others[Math.floor(random() * others.length)]
  }
  return index
}

// Longest time a page may set for itself, in seconds.
export const LONGEST_DWELL = 3600

// The page's own display time in seconds (its optional `dwell`), or null
// when it has none that play can use.
export function pageDwell(page) {
  const seconds = page?.dwell
  return typeof seconds === 'number' && seconds >= 1 && seconds <= LONGEST_DWELL ? seconds : null
}

// How long play shows the page at index: its own time, else the interval.
export function playDelaySeconds(views, index, interval) {
  return pageDwell(views[index]) ?? interval
}

// The first failing check of a password change, or null when it may be made.
export function passwordChangeProblem({ old, next, confirm, ticked }, current) {
  if (next !== confirm) return '新密码和确认新密码不一致'
  if (old === '' && next === '') return '密码都为空'
  if (old !== current) return '旧密码无效'
  if (!ticked) return '请选择确认修改密码才能修改！'
  return null
}

// What a pushed component update changes: { pageIndex, id, key, value } for
// the top-level component named by payload.key, or { ignored } / { error }.
export function pushedChange(views, payload) {
  const data = typeof payload?.data === 'string' ? payload.data : ''
  if (data.length < 2) return { ignored: 'short data' }
  for (let pageIndex = 0; pageIndex < views.length; pageIndex++) {
    const c = views[pageIndex].components.find((x) => `qov${x.id}` === payload.key)
    if (!c) continue
    if (c.innerStyle?.styleFlag !== true) return { ignored: 'not remotely updated' }
    let list
    try {
      list = JSON.parse(data)
    } catch (e) {
      return { error: `${payload.key}: ${e.message}` }
    }
    if (!Array.isArray(list) || list.length === 0) return { error: `${payload.key}: not a list of values` }
    const key = c.component === 'KaSVGIcon' ? 'color' : 'text'
    return { pageIndex, id: c.id, key, value: list[0] }
  }
  return { ignored: 'no such component' }
}

// The element ids of a page's components and group members, which pushed
// content is sent to.
export function pushEventNames(page) {
  const names = []
  const walk = (list) => {
    for (const c of list) {
      names.push(`qov${c.id}`)
      walk(c.components || [])
    }
  }
  walk(page?.components || [])
  return names
}
