// Fetching stored media from the web view's asset loader.

// The whole body, assembled, as an object address of the given type.
export async function fetchAsObjectUrl(address, type) {
  const res = await fetch(address)
  if (!res.ok) throw new Error(`HTTP ${res.status}`)
  const chunks = []
  const reader = res.body.getReader()
  for (;;) {
    const { done, value } = await reader.read()
    if (done) break
    chunks.push(value)
  }
  return URL.createObjectURL(new Blob(chunks, { type }))
}

// Feeds the body chunk by chunk into a media source; the returned address
// plays while the rest arrives.
export function streamToMediaSource(address, type = 'video/mp4') {
  const source = new MediaSource()
  const url = URL.createObjectURL(source)
  source.addEventListener(
    'sourceopen',
    async () => {
      try {
        const buffer = source.addSourceBuffer(type)
        const res = await fetch(address)
        if (!res.ok) throw new Error(`HTTP ${res.status}`)
        const reader = res.body.getReader()
        for (;;) {
          const { done, value } = await reader.read()
          if (done) break
          await new Promise((resolve, reject) => {
            buffer.addEventListener('updateend', resolve, { once: true })
            buffer.addEventListener('error', reject, { once: true })
            buffer.appendBuffer(value)
          })
        }
        if (source.readyState === 'open') source.endOfStream()
      } catch (e) {
        console.warn('media stream', address, e)
        if (source.readyState === 'open') source.endOfStream('network')
      }
    },
    { once: true },
  )
  return url
}
