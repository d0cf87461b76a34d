import { createApp } from 'vue'
import 'vuetify/styles'
import 'material-icons/iconfont/filled.css'
import './styles.css'
import './frames.css'
import { createVuetify } from 'vuetify'
import { aliases, mdi } from 'vuetify/iconsets/mdi-svg'
import App from './App.vue'
import router from './router.js'
import store from './store/index.js'
import { connectBridge } from './bridge/runtime.js'
import { followLaunchFiles } from './launchFile.js'

connectBridge().then(() => {
  const vuetify = createVuetify({
    theme: { defaultTheme: 'dark' },
    icons: { defaultSet: 'mdi', aliases, sets: { mdi } },
  })
  createApp(App).use(router).use(store).use(vuetify).mount('#app')
  followLaunchFiles(store, router)
})
