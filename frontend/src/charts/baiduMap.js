// Loading the base-map script: the back end hands out the script address
// for a key, and the page adds it as a script element.
import { askApp } from '../bridge/answers.js'

const PROVIDER = 'baidu.com'
let loading = null
let loadingKey = ''

// Replaces the provider's scripts by the one at `src`; resolves once it ran.
export function loadBaiduScript(src) {
  for (const s of document.querySelectorAll('script[src]')) {
    try {
      if (new URL(s.src, location.href).hostname.endsWith(PROVIDER)) s.remove()
    } catch {
      // an address that does not parse is not the provider's
    }
  }
  window.BMAP_PROTOCOL = 'https'
  window.BMap_loadScriptTime = Date.now()
  return new Promise((resolve, reject) => {
    const el = document.createElement('script')
    el.src = src
    el.onload = () => resolve(true)
    el.onerror = () => reject(new Error(`script ${src}`))
    document.head.appendChild(el)
  })
}

// Resolves true once a script for `key` was added and loaded, false when
// nothing was loaded. Charts created together share one load.
export function loadBaiduMap(key) {
  if (loading && loadingKey === key) return loading
  loadingKey = key
  loading = (async () => {
    try {
      const address = await askApp('RequestBaiduAPI', key)
      if (!address.ok) {
        console.warn(address.error)
        if (address.rejected) loading = null
        return false
      }
      return await loadBaiduScript(address.value)
    } catch (e) {
      console.warn('百度地图加载出错', e)
      loading = null
      return false
    }
  })()
  return loading
}

export async function ensureBaiduMap(key) {
  if (!key) return false
  const loaded = await askApp('CheckMapAPILoaded')
  if (!loaded.ok) {
    console.warn('百度地图加载出错', loaded.error)
    return false
  }
  return loaded.value ? false : loadBaiduMap(key)
}
