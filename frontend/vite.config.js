import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import vuetify from 'vite-plugin-vuetify'

export default defineConfig({
  // Relative addresses: the same build is served from the window's custom
  // scheme and from browser mode's loopback origin.
  base: './',
  plugins: [vue(), vuetify({ autoImport: true })],
  resolve: {
    // The base-map extension imports the whole library by its bare name;
    // point it at the core so only the registered parts are bundled.
    alias: [{ find: /^echarts$/, replacement: 'echarts/core' }],
  },
  build: {
    outDir: 'dist',
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ['src/**/*.test.js'],
    environment: 'node',
    // Vuetify's components import their CSS; Vite has to handle them.
    server: { deps: { inline: ['vuetify'] } },
  },
})
