import { describe, expect, it } from 'vitest'
import { newId, randomSymbols } from './ids.js'
import { mediaReference } from './media.js'
import { COMPONENT_TYPES, createComponent } from './types.js'
import { defaultDesignerState, newPage } from './records.js'
import { canvasPixels, rescaleViews, toScreen } from './geometry.js'
import { componentsSnapshot, displayViews, infoText } from './display.js'

describe('identifiers', () => {
  it('are 21 symbols without "_" or "-"', () => {
    // bytes 62 and 63 pick "_" and "-"
    const id = newId((n) => new Uint8Array(n).fill(62))
    expect(id).toBe('N'.repeat(21))
    for (let i = 0; i < 50; i++) expect(newId()).toMatch(/^[0-9a-zA-Z]{21}$/)
  })
  it('pick symbols by the low six bits', () => {
    expect(randomSymbols(4, () => new Uint8Array([0, 10, 36 + 64, 255]))).toBe('0aA-')
  })
  it('media references put a random part between the prefix and the stored name', () => {
    expect(mediaReference('p1QOVc1.png')).toMatch(/^Zelmora[0-9a-zA-Z_-]{9}p1QOVc1\.png$/)
  })
})

// The members of a component record as documents hold them, in order.
const RECORD_MEMBERS = [
  'id',
  'name',
  'component',
  'typeName',
  'customName',
  'innerStyle',
  'style',
  'groupStyle',
  'components',
  'chartStyle',
]

describe('component defaults', () => {
  it.each([
    ['KaLabel', '文本', 80, 20, { text: '文本', color: 'white', fontSize: 24, vertical: false }],
    ['KaImage', '图片', 200, 80, { text: '', vertical: false }],
    ['KaAudio', '声音', 80, 20, { color: 'white', text: '' }],
    ['KaVideo', '视频', 200, 80, { vertical: false }],
    ['KaFile', '文件', 80, 20, { text: '文件名称.txt', fontfamily: 'sans-serif' }],
    ['KaEmpty', '白板', 200, 80, {}],
    ['KaData', '表格', 500, 160, { color: 'white', fontWeight: 'normal' }],
    ['KaGroup', '组', 0, 0, {}],
    ['KaChart', '图表', 200, 100, {}],
  ])('%s', (type, typeName, w, h, inner) => {
    const c = createComponent(type)
    expect(Object.keys(c)).toEqual(RECORD_MEMBERS)
    expect(c).toMatchObject({ name: type, component: type, typeName, components: [] })
    expect(c.style).toMatchObject({ width: w, height: h, top: 0, rotate: 0, opacity: 1, displayMode: false })
    expect(c.innerStyle).toMatchObject({ ...inner, list: [] })
    expect(c.chartStyle === undefined).toBe(type !== 'KaChart')
  })
  it('icons are KaSVGIcon components named by the icon', () => {
    const c = createComponent('KaSVGIcon', { iconName: 'mdiAccount' })
    expect(c).toMatchObject({ name: 'mdiAccount', component: 'KaSVGIcon', typeName: '图标' })
    expect(c.style).toMatchObject({ width: 26, height: 26 })
  })
  it('whiteboards have a faint background; others are transparent', () => {
    expect(createComponent('KaEmpty').style.backgroundColor).toBe('rgba(255,255,255,0.05)')
    expect(createComponent('KaLabel').style.backgroundColor).toBe('transparent')
  })
  it('records do not share nested defaults', () => {
    const a = createComponent('KaLabel')
    a.innerStyle.list.push({})
    expect(createComponent('KaLabel').innerStyle.list).toEqual([])
    expect(Object.keys(COMPONENT_TYPES)).toHaveLength(10)
  })
  it('the designer state starts at zoom 30 on a 1920 × 1080 canvas', () => {
    const s = defaultDesignerState()
    expect(s.canvas).toMatchObject({ scale: 30, scale_backup: 30, width: 1920, height: 1080, passwd: '' })
    expect(s).toMatchObject({ kaBreaditems: ['QOV'], kaBoarding: 1, kaRipple: true, kaViews: [] })
    expect(newPage('x')).toMatchObject({ background_color: '#003355', visible: true, snapindex: -1 })
  })
})

describe('geometry scale', () => {
  const page = () => {
    const p = newPage('p')
    const c = createComponent('KaGroup')
    Object.assign(c.style, { top: 10, left: 20, width: 30, height: 40 })
    c.components = [{ ...createComponent('KaLabel'), groupStyle: { top: 10, left: 10, width: 50, height: 50 } }]
    p.components.push(c)
    return p
  }
  it('zoom 30 → 60 doubles stored geometry, keeps group percentages and the display mapping', () => {
    const before = page()
    const after = page()
    rescaleViews([after], 30, 60)
    expect(after.components[0].style).toMatchObject({ top: 20, left: 40, width: 60, height: 80 })
    expect(after.components[0].components[0].groupStyle).toEqual(before.components[0].components[0].groupStyle)
    const screen = (v, s) => toScreen(v, 1280, 1920, s)
    expect(screen(after.components[0].style.left, 60)).toBeCloseTo(screen(before.components[0].style.left, 30))
    expect(canvasPixels({ width: 1920, height: 1080, scale: 60 })).toEqual({ width: 1152, height: 648 })
  })
})

describe('display document', () => {
  it('marks every component and member as displayed without touching the designer pages', () => {
    const p = newPage('p')
    const g = createComponent('KaGroup')
    g.components = [createComponent('KaLabel')]
    p.components.push(g)
    const [shown] = displayViews([p])
    expect(shown.components[0].style.displayMode).toBe(true)
    expect(shown.components[0].components[0].style.displayMode).toBe(true)
    expect(p.components[0].style.displayMode).toBe(false)
  })
  it('the info text never carries the password', () => {
    expect(JSON.parse(infoText({ width: 1, passwd: 'secret', docinfo: 'd' }))).toEqual({
      width: 1,
      passwd: '',
      docinfo: 'd',
    })
  })
  it('the components snapshot drops functions and undefined members', () => {
    const c = createComponent('KaLabel')
    c.extra = () => 1
    expect(JSON.parse(componentsSnapshot([{ components: [c] }]))[0].components[0]).not.toHaveProperty('chartStyle')
  })
})
