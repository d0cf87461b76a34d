import { newId } from './ids.js'
import { AREA, TEXT, number, property } from './properties.js'

export function defaultCanvas() {
  return {
    scale_backup: 30,
    scale: 30,
    width: 1920,
    height: 1080,
    company: '',
    author: '',
    email: '',
    phone: '',
    website: '',
    passwd: '',
    docinfo: '',
  }
}

// The canvas settings edited as plain fields: the size, and the owner
// information after the page background and the password.
export const CANVAS_SIZE_PROPERTIES = [
  property('width', '画布宽度', number({ min: 1 })),
  property('height', '画布高度', number({ min: 1 })),
]
export const CANVAS_OWNER_PROPERTIES = [
  property('company', '组织名称', TEXT),
  property('author', '人员姓名', TEXT),
  property('phone', '联系电话', TEXT),
  property('email', '联系邮箱', TEXT),
  property('website', '服务网址', TEXT),
  property('docinfo', '视图描述', AREA),
]

export function defaultOuterStyle() {
  const style = {
    top: 0,
    left: 0,
    width: 80,
    height: 20,
    backgroundColor: 'transparent',
    rotate: 0,
  }
  for (const side of ['Top', 'Bottom', 'Left', 'Right']) {
    style[`border${side}Color`] = 'transparent'
  }
  for (const side of ['Top', 'Bottom', 'Left', 'Right']) {
    style[`border${side}Style`] = 'none'
  }
  for (const side of ['Top', 'Bottom', 'Left', 'Right']) {
    style[`border${side}Width`] = '0px'
  }
  for (const corner of ['TopLeft', 'TopRight', 'BottomLeft', 'BottomRight']) {
    style[`border${corner}Radius`] = '0px'
  }
  style.opacity = 1
  style.zIndex = 0
  style.displayMode = false
  return style
}

export function defaultGroupStyle() {
  return { top: 0, left: 0, width: 0, height: 0 }
}

export function newPage(id = newId()) {
  return {
    id,
    componet_ids: [],
    z_index: 0,
    background_color: '#003355',
    background_image: '',
    components: [],
    shot: '',
    visible: true,
    // Files carry it, always -1: the undo history is kept beside the
    // document (model/history.js), not in it.
    snapindex: -1,
  }
}

// The designer's whole state record. Only canvas, kaViews and kaBaiduMapKey
// survive a save and load; the rest is interface state.
export function defaultDesignerState() {
  return {
    control_pressed: false,
    shift_pressed: false,
    canvas: defaultCanvas(),
    kaViews: [],
    kaCtrlIndex: 0,
    kaEditor: null,
    kaCopy: [],
    // Written empty, as files always held it; see snapindex.
    kaSnapshot: {},
    kaShow: false,
    kaMessage: '',
    kaShowAsk: false,
    kaShowLoader: false,
    kaFilePath: '',
    kaRipple: true,
    kaCounter: 0,
    kaBoarding: 1,
    kaBreaditems: ['QOV'],
    kaBreadindex: 0,
    kaShowHtml: false,
    kaHtmlContext: '',
    KaChartRefIndex: { type: 'Undefined', index: -1 },
    KaShowFunction: false,
    KaFunctionContext: '',
    KaFunctionPath: '',
    kaChartCurrentValue: '',
    kaBaiduMapKey: '',
    kaShowHelp: false,
    kaShowCopyRight: false,
    kaShowChartHelp: false,
    kaShowUpdate: false,
    kaShowLicense: false,
  }
}
