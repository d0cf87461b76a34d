// Display mode's sheet update times, and the clock that freshness is judged by.
import { askApp } from '../../bridge/answers.js'
import { emitEvent } from '../../bridge/backend.js'
import { updateTimesFromAges } from '../../model/freshness.js'

const action = (name, perform) => ({ name, undo: 'none', perform })

export default [
  action('refreshSheetTimes', async ({ commit }) => {
    const r = await askApp('GetSheetUpdateAges')
    if (!r.ok) return console.warn('sheet update times', r.error)
    const now = Date.now()
    commit('setDisplay', { sheetUpdatedAt: updateTimesFromAges(r.value, now), clock: now })
  }),
  action('tickFreshness', ({ commit }) => commit('setDisplay', { clock: Date.now() })),
  // The remote console lists what the screen marks as stale.
  action('reportStale', ({ getters }) => emitEvent('UIEmitStaleComponents', JSON.stringify(getters.staleComponents))),
]
