import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import { appDefines, contentSecurityPolicy, vueI18nFullBuild } from './buildSettings.ts'

// The built page carries its content security policy; the dev server (page
// tests) goes without, since its client injects inline styles and scripts.
function contentSecurityPolicyMeta(): Plugin {
  const attribute = (text: string) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;')
  return {
    name: 'nolu-content-security-policy',
    apply: 'build',
    // Right after the charset, so that it governs every script and style sheet of the page.
    transformIndexHtml: (html) =>
      html.replace(
        /<meta charset="UTF-8" \/>/,
        (charset) =>
          `${charset}\n    <meta http-equiv="Content-Security-Policy" content="${attribute(contentSecurityPolicy())}" />`,
      ),
  }
}

// The programs embed this build in Qt WebEngine 6.4 (Chromium 102).
export default defineConfig({
  plugins: [vue(), contentSecurityPolicyMeta()],
  base: './',
  publicDir: 'shell/public',
  define: appDefines(),
  resolve: {
    alias: { 'vue-i18n': vueI18nFullBuild },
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
