// Titles and editors of the outer and inner style boards.
import { typeOf } from '../../../model/types.js'

export const OUTER_TITLES = {
  top: '组件顶部距离',
  left: '组件左边距离',
  width: '组件宽度',
  height: '组件高度',
  rotate: '组件选择角度',
  backgroundColor: '组件背景颜色',
  borderTopColor: '组件上边框颜色',
  borderBottomColor: '组件下边框颜色',
  borderLeftColor: '组件左边框颜色',
  borderRightColor: '组件右边框颜色',
  borderTopStyle: '组件上边框样式',
  borderBottomStyle: '组件下边框样式',
  borderLeftStyle: '组件左边框样式',
  borderRightStyle: '组件右边框样式',
  borderTopWidth: '组件上边框宽度',
  borderBottomWidth: '组件下边框宽度',
  borderLeftWidth: '组件左边框宽度',
  borderRightWidth: '组件右边框宽度',
  borderTopLeftRadius: '组件左上角圆角',
  borderTopRightRadius: '组件右上角圆角',
  borderBottomLeftRadius: '组件左下角圆角',
  borderBottomRightRadius: '组件右下角圆角',
  opacity: '组件透明度',
  zIndex: '组件堆叠顺序',
}

const INNER_TITLES = {
  fontfamily: '字体名称',
  fontSize: '字体大小',
  color: '前景颜色',
  fontStyle: '字体风格',
  fontWeight: '字体粗细',
  styleFlag: '远程更新',
}

export const BORDER_STYLES = ['none', 'dotted', 'dashed', 'solid', 'double']
const FONT_FAMILIES = ['sans-serif', 'serif', 'monospace', 'Arial', 'Courier New', 'Microsoft YaHei']
const FONT_STYLES = ['normal', 'italic', 'oblique']
const FONT_WEIGHTS = [
  'normal',
  'bold',
  'bolder',
  'lighter',
  ...Array.from({ length: 10 }, (_, i) => String((i + 1) * 100)),
]

const isColor = (key) => key.includes('Color') || key.includes('color')

// { kind: 'number' | 'color' | 'select' | 'text' | 'file', items?, min?, max?, step? }
export function outerEditor(key, value) {
  if (key === 'opacity') return { kind: 'number', min: 0, max: 1, step: 0.1 }
  if (typeof value === 'number') return { kind: 'number' }
  if (key.includes('Style')) return { kind: 'select', items: BORDER_STYLES }
  if (isColor(key)) return { kind: 'color' }
  return { kind: 'text' }
}

export function innerTitle(key, component) {
  const def = typeOf(component)
  if (key === 'text') return def?.textTitle ?? key
  if (key === 'vertical') return def?.verticalTitle ?? '垂直显示'
  return INNER_TITLES[key] ?? key
}

export function innerEditor(key, value, component) {
  const def = typeOf(component)
  if (typeof value === 'number') return { kind: 'number' }
  if (isColor(key)) return { kind: 'color' }
  if (typeof value === 'boolean') return { kind: 'select', items: [true, false] }
  if (key === 'fontfamily') return { kind: 'select', items: FONT_FAMILIES }
  if (key === 'fontStyle') return { kind: 'select', items: FONT_STYLES }
  if (key === 'fontWeight') return { kind: 'select', items: FONT_WEIGHTS }
  if (key === 'text' && def?.filePattern) return { kind: 'file', pattern: def.filePattern }
  return { kind: 'text' }
}

// Typed text back to the member's kind: numbers stay numbers, lists split
// at commas. A number field left unparsable keeps the old value.
export function typedValue(text, old) {
  if (typeof old === 'number') {
    const n = Number(text)
    return text === '' || !Number.isFinite(n) ? old : n
  }
  if (Array.isArray(old)) return String(text).split(',')
  return text
}
