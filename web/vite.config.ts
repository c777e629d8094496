import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

// The programs embed this build in Qt WebEngine 6.4 (Chromium 102).
export default defineConfig({
  plugins: [vue()],
  base: './',
  define: {
    __NOLU_EDITION__: JSON.stringify(process.env.NOLU_EDITION ?? 'global'),
  },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: process.env.NOLU_WEB_OUT_DIR ?? 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  server: { host: '127.0.0.1', strictPort: false },
})
