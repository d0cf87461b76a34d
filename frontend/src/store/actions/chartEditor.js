// The chart editor: entries of the three lists, the property tree and its
// values, fields bound to entries, and the maps of a chart. Every change of
// a chart is one undo step; typing into a value field coalesces by focus.
import get from 'lodash/get.js'
import set from 'lodash/set.js'
import cloneDeep from 'lodash/cloneDeep.js'
import { markRaw } from 'vue'
import { askApp } from '../../bridge/answers.js'
import { echarts } from '../../charts/echarts.js'
import { loadBaiduScript } from '../../charts/baiduMap.js'
import { loadOptionReference } from '../../charts/optionReference.js'
import { findComponent } from '../../model/pages.js'
import { optionValueFromText } from '../../model/textform/optionValue.js'
import { listsFromOption } from '../../model/chart/lists.js'
import { ROOT, entryAddress, writePath } from '../../model/chart/paths.js'
import { addCoordinate, addOther, addSeries, bindCoordinate, bindSeries, deleteEntry } from '../../model/chart/edits.js'
import { kmlSeries } from '../../model/chart/kmlLayers.js'
import { withOwnMap } from '../../model/chart/maps.js'
import { currentPage } from '../mutations.js'

const LISTS = { Coor: 'coorNameList', Data: 'dataNameList', Other: 'otherNameList' }

function chartOf(state, id) {
  const c = findComponent(currentPage(state).components, id)
  return c?.chartStyle ? c : null
}

function setChartStyle(commit, id, chartStyle) {
  commit('setComponentMember', { id, key: 'chartStyle', value: chartStyle })
}

// A change computed from the chart's record: refused ones show their
// message and change nothing.
function change(compute) {
  return ({ state, commit }, payload) => {
    const c = chartOf(state, payload.id)
    if (!c) return false
    const next = compute(c.chartStyle, payload)
    if (next.error) {
      commit('setMessage', next.error)
      return false
    }
    setChartStyle(commit, payload.id, next)
  }
}

const chartAction = (name, perform) => ({ name, undo: 'snapshot', edits: true, perform })

export default [
  // A chart from a template, or an older one, gets its lists from its option.
  {
    name: 'enterChart',
    undo: 'none',
    perform({ state, commit }, { id }) {
      const c = chartOf(state, id)
      if (!c) return false
      const s = c.chartStyle
      if (s.coorNameList.length || s.dataNameList.length || s.otherNameList.length) return false
      setChartStyle(commit, id, { ...s, ...listsFromOption(s.style) })
    },
  },
  chartAction(
    'addChartCoordinate',
    change((s, { key }) => addCoordinate(s, key)),
  ),
  chartAction(
    'addChartSeries',
    change((s, { type }) => addSeries(s, type)),
  ),
  chartAction(
    'addChartOther',
    change((s, { key }) => addOther(s, key)),
  ),
  // type: 'Coor', 'Data' or 'Other'. The property view closes.
  chartAction('deleteChartEntry', (context, { id, type, index }) => {
    context.commit('resetChartPath')
    return change((s) => deleteEntry(s, LISTS[type], index))(context, { id })
  }),

  // The top level of an entry's properties; a document that cannot be read
  // leaves the list view.
  {
    name: 'openChartEntry',
    undo: 'none',
    async perform({ state, commit }, { id, type, index }) {
      const c = chartOf(state, id)
      const entry = c?.chartStyle[LISTS[type]][index]
      if (!entry) return false
      let doc
      try {
        doc = await loadOptionReference(type === 'Data' ? 'series' : 'member', entry.key)
      } catch (e) {
        console.warn('chart option reference', e)
        return false
      }
      const item = type === 'Data' ? entry.name : entryAddress(c.chartStyle[LISTS[type]], index)
      commit('openChartPath', { items: [ROOT, item], ref: { type, index }, reference: markRaw(doc) })
    },
  },
  { name: 'enterChartProperty', undo: 'none', perform: ({ commit }, name) => commit('pushBreadcrumb', name) },

  // A typed value: a function when it compiles safely, data when it parses,
  // else the text.
  {
    name: 'setChartValue',
    undo: 'coalesce',
    edits: true,
    coalesce: (p) => (p.focus == null ? null : `${p.id}.${p.path}:${p.focus}`),
    perform({ state, commit }, { id, path, text }) {
      const c = chartOf(state, id)
      if (!c) return false
      const next = cloneDeep(c.chartStyle)
      const at = writePath(next.style, path)
      const value = optionValueFromText(String(text))
      if (get(next.style, at) === value) return false
      set(next.style, at, value)
      setChartStyle(commit, id, next)
    },
  },

  // A field dropped on a coordinate entry: its values now, the binding for
  // later refreshes.
  chartAction('bindChartCoordinate', async ({ state, commit }, { id, index, field }) => {
    const r = await askApp('QueryBySheetAndField', field.sheetkey, [field.fieldkey], false)
    if (!r.ok) {
      console.warn('query', r.error)
      return false
    }
    const c = chartOf(state, id)
    if (!c) return false
    setChartStyle(commit, id, bindCoordinate(c.chartStyle, index, field, r.value.data ?? []))
  }),
  // The charts query their series bindings on the next "UIEmitSheetData".
  chartAction(
    'bindChartSeries',
    change((s, { index, field, replace }) => bindSeries(s, index, field, replace)),
  ),

  // The key is kept only when the program hands out a script for it.
  // Resolves { scriptLoaded } so that the editor redraws once it has run.
  {
    name: 'setBaiduKey',
    undo: 'coalesce',
    edits: true,
    coalesce: (p) => (p.focus == null ? null : `baiduKey:${p.focus}`),
    async perform({ state, commit }, { key }) {
      if (state.kaBaiduMapKey === key) return false
      const r = await askApp('RequestBaiduAPI', key)
      if (!r.ok) {
        console.warn('百度地图加载出错', r.error)
        return false
      }
      commit('setMapKey', key)
      const scriptLoaded = loadBaiduScript(r.value).catch((e) => console.warn('百度地图加载出错', e))
      return { scriptLoaded }
    },
  },

  chartAction('pickChartGeoJson', async ({ state, commit }, { id }) => {
    const page = currentPage(state)
    const r = await askApp('OpenFileDialog', '*.json', page.id, id, false)
    if (!r.ok) {
      console.warn('GeoJson', r.error)
      return false
    }
    try {
      const res = await fetch(String(r.value).split('.')[0])
      echarts.registerMap(id, await res.json())
    } catch (e) {
      console.warn('GeoJson地图加载出错', e)
      return false
    }
    const c = chartOf(state, id)
    if (!c) return false
    setChartStyle(commit, id, { ...c.chartStyle, style: withOwnMap(c.chartStyle.style, id) })
  }),

  chartAction('loadChartKml', async ({ state, commit }, { id }) => {
    commit('setLoader', true)
    const r = await askApp('ReadKmlFile', currentPage(state).id, id)
    commit('setLoader', false)
    if (!r.ok) {
      console.warn('kml加载出错哦', r.error)
      return false
    }
    const c = chartOf(state, id)
    if (!c) return false
    const next = cloneDeep(c.chartStyle)
    const { series, entries } = kmlSeries(next.style, r.value, next.dataNameList)
    if (series.length === 0) return false
    next.style.series = [...[next.style.series ?? []].flat(), ...series]
    next.dataNameList = [...next.dataNameList, ...entries]
    setChartStyle(commit, id, next)
  }),
]
