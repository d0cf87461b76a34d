import { createApp } from 'vue'
import 'vuetify/styles'
import { createVuetify } from 'vuetify'
import App from './App.vue'
import router from './router.js'
import store from './store/index.js'
import { connectBridge } from './bridge/runtime.js'

connectBridge().then(() => {
  const vuetify = createVuetify({ theme: { defaultTheme: 'dark' } })
  createApp(App).use(router).use(store).use(vuetify).mount('#app')
})
