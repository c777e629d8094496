import type { TestProject } from 'vitest/node'
import { createServer, type ViteDevServer } from 'vite'
import { spawnStandin } from './standin'

declare module 'vitest' {
  export interface ProvidedContext {
    baseUrl: string
    standinOrigin: string
  }
}

/** A Vite server on a free loopback port whose pages use the service at `apiHost`. */
export async function startPageServer(apiHost: string): Promise<{ server: ViteDevServer; baseUrl: string }> {
  // The configuration reads the service endpoints from the environment.
  const previous = process.env.NOLU_API_HOST
  process.env.NOLU_API_HOST = apiHost
  try {
    const server = await createServer({
      configFile: new URL('../../vite.config.ts', import.meta.url).pathname,
      server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
      logLevel: 'error',
    })
    await server.listen()
    const address = server.httpServer?.address()
    if (!address || typeof address === 'string') throw new Error('vite: no loopback address')
    return { server, baseUrl: `http://127.0.0.1:${address.port}/` }
  } finally {
    if (previous === undefined) delete process.env.NOLU_API_HOST
    else process.env.NOLU_API_HOST = previous
  }
}

/** A page server of the domestic edition (its login script from `isdkHost`, if given). */
export async function startInlandPageServer(apiHost: string, isdkHost?: string): Promise<{ server: ViteDevServer; baseUrl: string }> {
  // The configuration reads the edition from the environment.
  const names = ['NOLU_EDITION', 'NOLU_ISDK_HOST'] as const
  const previous = names.map((name) => process.env[name])
  process.env.NOLU_EDITION = 'cn'
  if (isdkHost) process.env.NOLU_ISDK_HOST = isdkHost
  try {
    return await startPageServer(apiHost)
  } finally {
    names.forEach((name, i) => {
      if (previous[i] === undefined) delete process.env[name]
      else process.env[name] = previous[i]
    })
  }
}

// One stand-in service and one Vite server on free loopback ports for all page tests.
export default async function setup(project: TestProject) {
  const standin = await spawnStandin()
  const { server, baseUrl } = await startPageServer(`${standin.origin}/`)
  project.provide('baseUrl', baseUrl)
  project.provide('standinOrigin', standin.origin)
  return async () => {
    await server.close()
    await standin.stop()
  }
}
