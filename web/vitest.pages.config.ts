import { defineConfig } from 'vitest/config'

// Page tests: Debian's Chromium, driven by playwright-core, against pages that
// Vite serves on 127.0.0.1 (started once in the global set-up).
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/pages/**/*.test.ts'],
    globalSetup: ['tests/pages/serve.ts'],
    testTimeout: 30_000,
    // A page's answer waits on its renderer and the stand-in: on a loaded
    // machine (the whole test command, two cores) one second is not enough,
    // and CI has seen a renderer stall for more than five.
    expect: { poll: { timeout: 10_000 } },
    hookTimeout: 60_000,
    fileParallelism: false,
  },
})
