import { createApp } from 'vue'
import { createRouter, createMemoryHistory } from 'vue-router'
import { createVuetify } from 'vuetify'
import { aliases, mdi } from 'vuetify/iconsets/mdi-svg'
import 'vuetify/styles'

import App from './App.vue'
import TablesPage from './pages/TablesPage.vue'
import ComponentsPage from './pages/ComponentsPage.vue'
import LogPage from './pages/LogPage.vue'
import StalePage from './pages/StalePage.vue'

// The pages exist only inside the application: the server knows one
// address for the console, so a reload starts again without a page.
const router = createRouter({
  history: createMemoryHistory(),
  routes: [
    { path: '/', component: TablesPage },
    { path: '/comp', component: ComponentsPage },
    { path: '/log', component: LogPage },
    { path: '/stale', component: StalePage },
  ],
})

const vuetify = createVuetify({
  icons: { defaultSet: 'mdi', aliases, sets: { mdi } },
  theme: { defaultTheme: 'light' },
})

createApp(App).use(router).use(vuetify).mount('#app')
