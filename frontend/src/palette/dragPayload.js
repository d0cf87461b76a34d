// Drag payloads between panels travel as JSON of the kind application/json.
export function startPayloadDrag(event, payload) {
  event.dataTransfer.setData('application/json', JSON.stringify(payload))
  event.dataTransfer.effectAllowed = 'copy'
}

export function readPayload(event) {
  try {
    return JSON.parse(event.dataTransfer.getData('application/json'))
  } catch {
    return null
  }
}
