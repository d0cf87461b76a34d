import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import vuetify from 'vite-plugin-vuetify'

// The console is served by the program's remote server under
// "/QOV/templates/static/"; its build is committed into templates/static so
// the C++ build never needs npm. scripts/build_console.sh clears the old
// output first (the folder holds other templates, so it is not emptied).
export default defineConfig({
  base: '/QOV/templates/static/',
  plugins: [vue(), vuetify({ autoImport: true })],
  build: {
    outDir: '../templates/static',
    emptyOutDir: false,
    assetsDir: 'assets',
    chunkSizeWarningLimit: 2048,
  },
})
