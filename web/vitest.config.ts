import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

// Module tests: fast, in happy-dom, beside the code they cover.
export default defineConfig({
  plugins: [vue()],
  define: { __NOLU_EDITION__: JSON.stringify('global') },
  test: {
    environment: 'happy-dom',
    include: ['shell/**/*.test.ts', 'pet/**/*.test.ts', 'services/**/*.test.ts', 'analytics/**/*.test.ts', 'pages/**/*.test.ts'],
  },
})
