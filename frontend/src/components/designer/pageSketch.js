// The page strip's picture of the current page, drawn from the component
// records and from what their renderers already show on the canvas (chart
// pictures, images, icon shapes, texts). Copying the page's DOM into a
// picture takes a second and more on a full page, all in one task; this
// draws a few components per slice and lets the page run between slices.
import { canvasPixels } from '../../model/geometry.js'

// Drawing pauses once a slice has run this long.
const SLICE_MS = 8
// Pixel height of the picture: twice the page card's, for sharp cards.
const HEIGHT = 124

const pause = () => new Promise((resolve) => setTimeout(resolve, 0))
const number = (v, fallback) => (Number.isFinite(Number.parseFloat(v)) ? Number.parseFloat(v) : fallback)

// Later in the list draws over earlier at the same stacking value.
function stackingOrder(components) {
  return components
    .map((c, i) => ({ c, i }))
    .sort((a, b) => number(a.c.style.zIndex, 0) - number(b.c.style.zIndex, 0) || a.i - b.i)
    .map(({ c }) => c)
}

const pictures = new Map()
// A background picture, loaded once per address; null when it fails.
async function picture(src) {
  if (!pictures.has(src)) {
    const img = new Image()
    img.src = src
    pictures.set(
      src,
      img.decode().then(
        () => img,
        () => null,
      ),
    )
  }
  return pictures.get(src)
}

// An image drawn into w × h the way CSS fits it (contain or cover).
function drawFitted(g, img, w, h, cover) {
  const iw = img.naturalWidth || img.width
  const ih = img.naturalHeight || img.height
  if (!iw || !ih) return
  const k = (cover ? Math.max : Math.min)(w / iw, h / ih)
  g.drawImage(img, (w - iw * k) / 2, (h - ih * k) / 2, iw * k, ih * k)
}

const SIDES = [
  ['Top', 0, 0, 1, 0],
  ['Right', 1, 0, 1, 1],
  ['Bottom', 0, 1, 1, 1],
  ['Left', 0, 0, 0, 1],
]

function drawBorders(g, s, w, h, k) {
  for (const [side, x0, y0, x1, y1] of SIDES) {
    const width = number(s[`border${side}Width`], 0) * k
    const style = s[`border${side}Style`]
    if (width <= 0 || !style || style === 'none') continue
    g.strokeStyle = s[`border${side}Color`]
    g.lineWidth = width
    g.beginPath()
    g.moveTo(x0 * w, y0 * h)
    g.lineTo(x1 * w, y1 * h)
    g.stroke()
  }
}

function drawText(g, text, inner, size, w, h, align) {
  if (!text) return
  g.fillStyle = inner.color || '#fff'
  g.font = `${inner.fontStyle || 'normal'} ${inner.fontWeight || 'normal'} ${size}px ${inner.fontfamily || 'sans-serif'}`
  g.textBaseline = 'middle'
  g.textAlign = align
  g.fillText(text, align === 'center' ? w / 2 : 0, h / 2)
}

// What a renderer shows inside its w × h frame, in picture pixels; `el` is
// the element that holds the renderer on the canvas.
function drawContent(g, c, el, w, h, sketch) {
  const inner = c.innerStyle ?? {}
  const zoomed = (size) => ((number(size, 14) * sketch.zoom) / 100) * sketch.k
  switch (c.component) {
    case 'KaChart': {
      const chart = el?.querySelector('canvas')
      if (chart?.width) g.drawImage(chart, 0, 0, w, h)
      break
    }
    case 'KaImage': {
      const img = el?.querySelector('img')
      if (img?.complete) drawFitted(g, img, w, h, !!inner.vertical)
      break
    }
    case 'KaSVGIcon': {
      const d = el?.querySelector('path')?.getAttribute('d')
      if (!d) break
      g.save()
      g.scale(w / 24, h / 24)
      g.fillStyle = inner.color || '#fff'
      g.fill(new Path2D(d))
      g.restore()
      break
    }
    case 'KaLabel':
      drawText(g, el ? el.textContent.trim() : inner.text, inner, zoomed(inner.fontSize), w, h, 'center')
      break
    case 'KaFile':
      drawText(g, el?.textContent.trim(), inner, zoomed(inner.fontSize), w, h, 'left')
      break
    case 'KaData': {
      // Lines of the table, as many as it shows, centred like its rows.
      const rows = Math.min(el?.querySelectorAll('tr').length ?? 0, 33)
      const pitch = Math.min(h / Math.max(rows, 1), zoomed(inner.fontSize) * 2)
      g.fillStyle = inner.color || '#fff'
      g.globalAlpha *= 0.35
      for (let i = 0; i < rows; i++)
        g.fillRect(0, (h - rows * pitch) / 2 + i * pitch + pitch / 2, w, Math.max(1, pitch / 4))
      break
    }
    case 'KaVideo':
      g.fillStyle = '#000'
      g.fillRect(0, 0, w, h)
      break
    case 'KaGroup':
      for (const m of c.components ?? []) {
        const p = m.groupStyle ?? {}
        const box = {
          left: (number(p.left, 0) / 100) * w,
          top: (number(p.top, 0) / 100) * h,
          width: (number(p.width, 0) / 100) * w,
          height: (number(p.height, 0) / 100) * h,
        }
        drawFrame(g, m, box, el?.querySelector(`[qov="qov${m.id}"]`), sketch, { membersOnly: true })
      }
      break
  }
}

// One component turned about its centre; a group member shows only its
// rotation and background of its outer style, as on the canvas.
function drawFrame(g, c, box, el, sketch, { membersOnly = false } = {}) {
  const s = c.style ?? {}
  const { width: w, height: h } = box
  if (!(w > 0 && h > 0)) return
  g.save()
  g.translate(box.left + w / 2, box.top + h / 2)
  g.rotate((number(s.rotate, 0) * Math.PI) / 180)
  g.translate(-w / 2, -h / 2)
  if (!membersOnly) g.globalAlpha *= Math.min(1, Math.max(0, number(s.opacity, 1)))
  g.beginPath()
  g.rect(0, 0, w, h)
  g.clip()
  if (s.backgroundColor) {
    g.fillStyle = s.backgroundColor
    g.fillRect(0, 0, w, h)
  }
  try {
    drawContent(g, c, el, w, h, sketch)
  } catch {
    // A picture that cannot be copied (a tainted image) is left out.
  }
  if (!membersOnly) drawBorders(g, s, w, h, sketch.k)
  g.restore()
}

// A PNG data address of `page` as the canvas element shows it at the zoom
// of the canvas record, or '' without a canvas.
export async function sketchPage(canvasEl, page, canvas) {
  if (!canvasEl || !page) return ''
  const size = canvasPixels(canvas)
  const k = HEIGHT / size.height
  const out = document.createElement('canvas')
  out.width = Math.max(1, Math.round(size.width * k))
  out.height = HEIGHT
  const g = out.getContext('2d')
  if (page.background_color) {
    g.fillStyle = page.background_color
    g.fillRect(0, 0, out.width, out.height)
  }
  if (page.background_image) {
    const img = await picture(page.background_image)
    if (img) drawFitted(g, img, out.width, out.height, true)
  }
  const sketch = { k, zoom: canvas.scale }
  const frames = new Map([...canvasEl.querySelectorAll('.ka-frame')].map((el) => [el.getAttribute('qov'), el]))
  let slice = performance.now()
  for (const c of stackingOrder(page.components.filter((x) => !x.hidden))) {
    if (performance.now() - slice > SLICE_MS) {
      await pause()
      slice = performance.now()
    }
    const s = c.style
    const box = { left: s.left * k, top: s.top * k, width: s.width * k, height: s.height * k }
    drawFrame(g, c, box, frames.get(`qov${c.id}`), sketch)
  }
  return out.toDataURL('image/png')
}
