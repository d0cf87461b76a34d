import { beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('./bridge/backend.js', () => import('./store/fakeBackend.js'))
const { answers, callApp } = await import('./store/fakeBackend.js')
const { openLaunchFile } = await import('./launchFile.js')

describe('a launch file', () => {
  let store
  let router
  beforeEach(() => {
    vi.clearAllMocks()
    answers.SetupAppMode = ''
    store = { dispatch: vi.fn() }
    router = { push: vi.fn() }
  })

  it.each([
    ['viewcode', '/v.QOVC', '/display', 'openViewCode'],
    ['project', '/p.QOVE', '/', 'openProject'],
  ])('of kind %s opens in its mode without a dialog', async (Kind, Path, route, action) => {
    answers.TakeLaunchFile = { Path, Kind }
    await openLaunchFile(store, router)
    expect(router.push).toHaveBeenCalledWith(route)
    expect(store.dispatch).toHaveBeenCalledWith(action, Path)
    expect(callApp).not.toHaveBeenCalledWith('SelectFileDialog', expect.anything())
    expect(callApp.mock.calls.some(([name, mode]) => name === 'SetupAppMode' && mode === '/display')).toBe(
      Kind === 'viewcode',
    )
  })

  it('given with --display starts the unattended view and remembers each page shown', async () => {
    let shownPage
    store.watch = vi.fn((read, then) => (shownPage = then))
    answers.TakeLaunchFile = { Path: '/v.QOVC', Kind: 'viewcode', Kiosk: { HasPassword: true, Password: 'pw' } }
    answers.RememberKioskPage = ''
    await openLaunchFile(store, router)
    expect(store.dispatch).toHaveBeenCalledWith('startUnattended', {
      HasPassword: true,
      Password: 'pw',
      path: '/v.QOVC',
    })
    await shownPage('p1')
    expect(callApp).toHaveBeenCalledWith('RememberKioskPage', 'p1')
  })

  it('is nothing when none is waiting', async () => {
    answers.TakeLaunchFile = { Path: '', Kind: '' }
    await openLaunchFile(store, router)
    expect(router.push).not.toHaveBeenCalled()
    expect(store.dispatch).not.toHaveBeenCalled()
  })
})
