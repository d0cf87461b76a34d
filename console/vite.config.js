import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import vuetify from 'vite-plugin-vuetify'

// The console is served by the program's remote server under
// "/QOV/templates/static/"; the C++ build runs scripts/build_console.sh and
// carries the output there.
export default defineConfig({
  base: '/QOV/templates/static/',
  plugins: [vue(), vuetify({ autoImport: true })],
  build: {
    assetsDir: 'assets',
    chunkSizeWarningLimit: 2048,
  },
})
