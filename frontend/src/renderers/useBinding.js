// Labels and icons: one bound field whose first value is shown, refreshed
// when the sheet is named by "UIEmitSheetData".
import { onMounted, ref, watch } from 'vue'
import { namesSheet } from './useRenderer.js'

export function useSingleBinding(props, r) {
  const value = ref(null)
  const binding = () => props.innerStyle.list?.[0]

  async function load() {
    const b = binding()
    if (!b) return
    const rows = await r.query(b.sheetkey, [b.fieldkey])
    if (rows && rows.length) value.value = [rows[0]].flat()[0]
  }

  r.on('UIEmitSheetData', (payload) => {
    const b = binding()
    if (b && namesSheet(payload, b.sheetkey)) load()
  })
  watch(
    () => props.innerStyle.list,
    () => (binding() ? load() : (value.value = null)),
    { deep: true },
  )
  onMounted(load)
  return value
}
