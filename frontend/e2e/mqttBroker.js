// A real mosquitto broker for end-to-end tests and benchmarks: 127.0.0.1 at
// a free port, a configuration file of its own in a private folder, started
// and stopped by its process id. Messages are published with mosquitto_pub.
import { spawn, execFile } from 'node:child_process'
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs'
import { createConnection, createServer } from 'node:net'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { promisify } from 'node:util'

const run = promisify(execFile)

async function freePort() {
  const server = createServer()
  await new Promise((r) => server.listen(0, '127.0.0.1', r))
  const { port } = server.address()
  await new Promise((r) => server.close(r))
  return port
}

const accepts = (port) =>
  new Promise((r) => {
    const socket = createConnection({ port, host: '127.0.0.1' }, () => {
      socket.end()
      r(true)
    })
    socket.on('error', () => r(false))
  })

// Returns { port, start(), stop(), close() }; start() waits until it listens.
export async function makeBroker() {
  const port = await freePort()
  const dir = mkdtempSync(join(tmpdir(), 'dalvero-broker-'))
  const conf = join(dir, 'mosquitto.conf')
  writeFileSync(conf, `listener ${port} 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest none\n`)
  let child = null
  const broker = {
    port,
    async start() {
      child = spawn('mosquitto', ['-c', conf], { stdio: 'ignore' })
      for (let i = 0; i < 250 && !(await accepts(port)); i++) await new Promise((r) => setTimeout(r, 20))
      if (!(await accepts(port))) throw new Error('mosquitto did not start')
    },
    async stop() {
      if (!child || child.exitCode !== null) return
      const exited = new Promise((r) => child.once('exit', r))
      process.kill(child.pid, 'SIGTERM')
      await exited
      child = null
    },
    async close() {
      await broker.stop()
      rmSync(dir, { recursive: true, force: true })
    },
  }
  return broker
}

// One QoS 1 message (MQTT 5); `replace` becomes the user property of that name.
export async function publish(port, topic, payload, { replace } = {}) {
  const args = ['-V', '5', '-h', '127.0.0.1', '-p', String(port), '-q', '1', '-t', topic, '-m', payload]
  if (replace !== undefined) args.push('-D', 'publish', 'user-property', 'replace', String(replace))
  await run('mosquitto_pub', args)
}
