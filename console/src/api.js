// Every request of the console: a multipart POST to "/qovpost" on the same
// origin, carrying the session cookie. Resolves to the status, its text and
// the body; a failed request rejects.
export async function qovPost(fields) {
  const form = new FormData()
  for (const [name, value] of Object.entries(fields)) form.append(name, value)
  const response = await fetch('/qovpost', { method: 'POST', body: form, credentials: 'same-origin' })
  // Only a refused cookie is redirected (to the login page): go there rather
  // than show that page's source; the answer never settles.
  if (response.redirected) {
    window.location.replace(response.url)
    return new Promise(() => {})
  }
  return { status: response.status, statusText: response.statusText, text: await response.text() }
}

// Posts and returns the parsed JSON answer, or null after showing why not.
export async function qovPostJson(fields) {
  try {
    const answer = await qovPost(fields)
    if (answer.status !== 200) {
      alert(answer.statusText)
      return null
    }
    // The components are empty text until the program has shown a view:
    // nothing to list, and nothing wrong.
    if (answer.text === '') return null
    try {
      return JSON.parse(answer.text)
    } catch {
      alert(answer.text)
      return null
    }
  } catch (error) {
    alert(error)
    return null
  }
}

// Posts and shows the answer text (or the failure) in an alert.
export async function qovPostAndTell(fields) {
  try {
    const answer = await qovPost(fields)
    alert(answer.status === 200 ? answer.text : answer.statusText)
    return answer
  } catch (error) {
    alert(error)
    return null
  }
}

// Lets the user pick one file; resolves to it, or null when none was chosen.
export function pickFile(accept) {
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    if (accept) input.accept = accept
    input.addEventListener('change', () => resolve(input.files && input.files[0] ? input.files[0] : null))
    input.addEventListener('cancel', () => resolve(null))
    input.click()
  })
}
