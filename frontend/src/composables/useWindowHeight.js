import { onBeforeUnmount, onMounted, ref } from 'vue'

// The window's inner height, following resizes; null before the first
// measurement.
export function useWindowHeight() {
  const height = ref(null)
  const measure = () => (height.value = window.innerHeight)
  onMounted(() => {
    measure()
    window.addEventListener('resize', measure)
  })
  onBeforeUnmount(() => window.removeEventListener('resize', measure))
  return height
}
