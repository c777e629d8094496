import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { appDefines, vueI18nFullBuild } from './buildSettings.ts'

// Module tests: fast, in happy-dom, beside the code they cover.
export default defineConfig({
  plugins: [vue()],
  define: appDefines({}),
  resolve: {
    alias: { 'vue-i18n': vueI18nFullBuild },
  },
  test: {
    environment: 'happy-dom',
    // CI may run on two busy cores: a slow test is not a failing one.
    testTimeout: 20_000,
    include: ['{shell,services,analytics,models,ui,pet,pages,app}/**/*.test.ts', 'tests/tools/**/*.test.ts'],
  },
})
