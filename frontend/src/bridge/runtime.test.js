import { describe, it, expect, beforeEach, vi } from 'vitest'
import { connectBridge } from './runtime.js'

// A browser-mode back end: catalogue, calls and the event stream.
function fakeHttpBackEnd() {
  const posts = []
  let source
  globalThis.EventSource = class {
    constructor() {
      source = this
      queueMicrotask(() => this.onmessage({ data: JSON.stringify({ name: '__bridge_client', data: [7] }) }))
    }
  }
  globalThis.fetch = vi.fn(async (path, init) => {
    if (path === 'bridge/catalogue') return { ok: true, json: async () => [{ name: 'Greet', args: ['text'] }] }
    const body = JSON.parse(init.body)
    posts.push({ path, body })
    if (path === 'bridge/emit') return { ok: true, status: 200, json: async () => ({ result: null }) }
    if (body.name === 'Greet' && body.args.length === 1)
      return { ok: true, status: 200, json: async () => ({ result: `Hello ${body.args[0]}, It's show time!` }) }
    return { ok: false, status: 400, json: async () => ({ error: 'Greet: expects 1 argument(s)' }) }
  })
  return { posts, push: (event) => source.onmessage({ data: JSON.stringify(event) }) }
}

describe('bridge runtime over HTTP', () => {
  let backEnd
  beforeEach(() => {
    globalThis.window = {}
    backEnd = fakeHttpBackEnd()
  })

  it('builds a promise wrapper per catalogued operation', async () => {
    const { App } = await connectBridge()
    expect(Object.keys(App)).toEqual(['Greet'])
    await expect(App.Greet('Ann')).resolves.toBe("Hello Ann, It's show time!")
    await expect(App.Greet('Ann', 'Bob')).rejects.toThrow('expects 1 argument')
  })

  it('delivers emitted events locally once and tags them with the page id', async () => {
    const { runtime } = await connectBridge()
    const heard = []
    const off = runtime.EventsOn('UIEmitSheetData', (v) => heard.push(v))
    await runtime.EventsEmit('UIEmitSheetData', { a: 1 })
    expect(heard).toEqual([{ a: 1 }])
    expect(backEnd.posts.at(-1)).toEqual({
      path: 'bridge/emit',
      body: { name: 'UIEmitSheetData', data: [{ a: 1 }], client: 7 },
    })
    backEnd.push({ name: 'UIEmitSheetData', data: ['from back end'] })
    expect(heard).toEqual([{ a: 1 }, 'from back end'])
    off()
    backEnd.push({ name: 'UIEmitSheetData', data: ['after off'] })
    expect(heard).toHaveLength(2)
  })
})
