// Charts on a dark page draw their text, axes and split lines light. The
// theme only fills in what a chart's option leaves unset.

// #rgb, #rgba, #rrggbb, #rrggbbaa or rgb()/rgba(); null for anything else.
function channels(color) {
  const text = String(color ?? '').trim()
  let m = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i.exec(text)
  if (m) {
    const hex = m[1].length <= 4 ? [...m[1]].map((c) => c + c).join('') : m[1]
    return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16))
  }
  m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(text)
  return m ? m.slice(1, 4).map(Number) : null
}

// Relative luminance below the middle grey: light text reads better.
export function isDarkColor(color) {
  const rgb = channels(color)
  if (!rgb) return false
  const [r, g, b] = rgb.map((v) => {
    const c = v / 255
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
  })
  return 0.2126 * r + 0.7152 * g + 0.0722 * b < 0.18
}

const TEXT = '#e8eef5'
const LINE = 'rgba(232, 238, 245, 0.55)'
const SPLIT = 'rgba(232, 238, 245, 0.15)'

const axis = {
  axisLine: { lineStyle: { color: LINE } },
  axisTick: { lineStyle: { color: LINE } },
  axisLabel: { color: TEXT },
  splitLine: { lineStyle: { color: [SPLIT] } },
  nameTextStyle: { color: TEXT },
}

export const DARK_PAGE_THEME = 'dalvero-dark-page'

export function registerDarkPageTheme(echarts) {
  echarts.registerTheme(DARK_PAGE_THEME, {
    textStyle: { color: TEXT },
    title: { textStyle: { color: TEXT }, subtextStyle: { color: LINE } },
    legend: { textStyle: { color: TEXT } },
    categoryAxis: axis,
    valueAxis: axis,
    logAxis: axis,
    timeAxis: axis,
    radar: { ...axis, axisName: { color: TEXT } },
    gauge: { title: { color: TEXT }, detail: { color: TEXT }, axisLabel: { color: TEXT } },
    pie: { label: { color: TEXT } },
    funnel: { label: { color: TEXT } },
  })
}
