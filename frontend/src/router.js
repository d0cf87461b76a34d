import { createRouter, createWebHashHistory } from 'vue-router'
import DesignerPage from './pages/DesignerPage.vue'
import DisplayPage from './pages/DisplayPage.vue'

// Hash history: the page is served from carried files, and a reload of
// "/display" must not ask the asset server for a file of that name.
export default createRouter({
  history: createWebHashHistory(),
  routes: [
    { path: '/', component: DesignerPage },
    { path: '/display', component: DisplayPage },
  ],
})
