import cloneDeep from 'lodash/cloneDeep.js'
import { readDocument } from './textform/read.js'
import { attachKmlRenderers } from './kml.js'
import { defaultCanvas } from './records.js'

function markDisplayed(components) {
  for (const c of components) {
    c.style.displayMode = true
    markDisplayed(c.components || [])
  }
}

// A deep copy of the pages for a view code file: every component, group
// members included, renders from the display side.
export function displayViews(views) {
  const copy = cloneDeep(views)
  for (const page of copy) markDisplayed(page.components)
  return copy
}

export function displayDocument(views, baidukey) {
  return { baidukey, views }
}

// The info text travels unencrypted beside the view: never the password.
export function infoText(canvas) {
  return JSON.stringify({ ...canvas, passwd: '' })
}

// The snapshot the back end keeps for the remote console; plain JSON drops
// functions and undefined members.
export function componentsSnapshot(views) {
  return JSON.stringify(views)
}

// Reads the object text of a view code file; throws on anything else, so the
// shown document stays as it was.
export function readDisplayDocument(text) {
  const data = readDocument(text)
  if (!data || typeof data !== 'object' || !Array.isArray(data.views)) {
    throw new SyntaxError('not a view code document')
  }
  return { baidukey: typeof data.baidukey === 'string' ? data.baidukey : '', views: attachKmlRenderers(data.views) }
}

// The owner information of a view code file's info text, before opening it.
export function ownerInfo(info, path) {
  const text = (key) => (typeof info?.[key] === 'string' ? info[key] : '')
  return {
    author: text('author'),
    email: text('email'),
    company: text('company'),
    phone: text('phone'),
    website: text('website'),
    docinfo: text('docinfo'),
    path,
  }
}

// Display mode's state: empty until a view code file is opened.
export function defaultDisplayState() {
  return {
    views: [],
    baidukey: '',
    canvas: defaultCanvas(),
    index: -1,
    storedZoom: 100,
    owner: ownerInfo({}, ''),
    askPassword: false,
    area: { width: 0, height: 0 },
    shown: { width: 0, height: 0 },
    path: '',
    remotePasswd: '',
    remoteToken: '',
    // The remote server as last reported, and the address it is started on.
    remote: { running: false, host: '127.0.0.1', port: 50520 },
    // The view's remote settings as the back end keeps them (the MQTT
    // password only as HasPasswd), and the MQTT subscription's state.
    remoteSettings: null,
    mqtt: { State: 'off', Error: '', Messages: 0, LastAnswer: '' },
    fullscreen: false,
    // Started with --display: plays without full screen; the kiosk start
    // waiting for a typed password.
    unattended: false,
    pendingKiosk: null,
    playMode: 'manual',
    interval: 5,
    // When each sheet was last updated (ms, this page's clock) and the time
    // freshness was last judged at.
    sheetUpdatedAt: {},
    clock: 0,
    // Counts snapshot sends, so tests and benchmarks can wait for one.
    snapshots: 0,
  }
}
