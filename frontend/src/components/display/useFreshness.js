// Keeps display mode's freshness current: sheet update times are fetched
// when a file opens and whenever a sheet is updated, the clock ticks while
// any component sets a maximum age, and the console hears of every change
// of the stale set.
import { computed, onBeforeUnmount, onMounted, watch } from 'vue'
import { watchesFreshness } from '../../model/freshness.js'

const TICK_MS = 500

export function useFreshness(store, host) {
  const views = computed(() => store.state.display.views)
  const refresh = () => store.dispatch('refreshSheetTimes')
  const watching = computed(() => views.value.some((p) => (p.components ?? []).some(watchesFreshness)))
  let ticker = null
  const off = host.on('UIEmitSheetData', refresh)
  // A newly opened file brings its own sheets.
  watch(views, refresh)
  watch(
    watching,
    (on) => {
      clearInterval(ticker)
      ticker = on ? setInterval(() => store.dispatch('tickFreshness'), TICK_MS) : null
    },
    { immediate: true },
  )
  watch(
    () => store.getters.staleComponents.map((s) => `${s.id}@${s.since}`).join(' '),
    () => store.dispatch('reportStale'),
  )
  onMounted(refresh)
  onBeforeUnmount(() => {
    off()
    clearInterval(ticker)
  })
}
