// The drawn chart of a component on the canvas, found by its drawing
// element (the renderer marks it "qov" + id + "qov").
import cloneDeep from 'lodash/cloneDeep.js'
import { toRaw } from 'vue'
import { echarts } from './echarts.js'

function drawingElement(id) {
  return document.querySelector(`[qov="qov${id}qov"]`)
}

export function chartInstance(id) {
  const el = drawingElement(id)
  return el ? echarts.getInstanceByDom(el) : undefined
}

// The option as the library merged it, with its defaults filled in.
export function drawnOption(id) {
  return chartInstance(id)?.getOption()
}

// Cleared and given the option; an instance that refuses it is replaced.
export function redrawChart(id, option) {
  const el = drawingElement(id)
  if (!el || !option) return
  const chart = echarts.getInstanceByDom(el) ?? echarts.init(el)
  try {
    chart.clear()
    chart.setOption(cloneDeep(toRaw(option)), true)
  } catch (e) {
    console.warn('chart option', e)
    chart.dispose()
    echarts.init(el)
  }
}
