import type { TestProject } from 'vitest/node'
import { createServer } from 'vite'

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string
  }
}

// One Vite server on a free loopback port for all page tests.
export default async function setup(project: TestProject) {
  const server = await createServer({
    configFile: new URL('../../vite.config.ts', import.meta.url).pathname,
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
    logLevel: 'error',
  })
  await server.listen()
  const address = server.httpServer?.address()
  if (!address || typeof address === 'string') throw new Error('vite: no loopback address')
  project.provide('baseUrl', `http://127.0.0.1:${address.port}/`)
  return async () => {
    await server.close()
  }
}
