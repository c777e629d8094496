import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { build, defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import { appDefines, contentSecurityPolicy, nativeBuildSettings, vueI18nFullBuild } from './buildSettings.ts'
import { buildOssNotice, bundledPackagePaths, debianComponents, npmComponents, productionPackagePaths } from '../tools/oss-notice/ossNotice.mjs'

const analyticsDir = fileURLToPath(new URL('./analytics/', import.meta.url))
const libraryDir = join(analyticsDir, 'fendraldata')
const outDir = resolve(fileURLToPath(new URL('.', import.meta.url)), process.env.NOLU_WEB_OUT_DIR ?? 'dist')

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

// Settings of this build that the programs' native configuration names (the
// installer's content security policy), beside the build rather than in it.
function nativeBuildSettingsFile(): Plugin {
  return {
    name: 'nolu-native-build-settings',
    apply: 'build',
    closeBundle() {
      writeFileSync(`${outDir}.settings.json`, `${JSON.stringify(nativeBuildSettings(), null, 2)}\n`)
    },
  }
}

// The web assets also hold the analytics library as a standalone browser
// module (no page loads it), built from the same source after the pages.
function fendraldataBrowserModule(): Plugin {
  return {
    name: 'nolu-fendraldata-browser-module',
    apply: 'build',
    async closeBundle() {
      const target = join(outDir, 'fendraldata-browser')
      await build({
        configFile: false,
        logLevel: 'warn',
        build: {
          target: 'chrome102',
          outDir: target,
          emptyOutDir: false,
          minify: true,
          lib: { entry: join(libraryDir, 'standalone.ts'), formats: ['es'], fileName: () => 'fendraldata.esm.min.js' },
        },
      })
      mkdirSync(target, { recursive: true })
      copyFileSync(join(libraryDir, 'fendraldata.esm.min.d.ts'), join(target, 'fendraldata.esm.min.d.ts'))
    },
  }
}

// The open-source notice of what ships: in a build, the npm packages whose
// modules are in the bundle and the Debian packages of the libraries the ELF
// files in NOLU_OSS_ELF (":"-separated) need (the native build passes its link
// probe, which links what the programs link); the dev server (page tests) lists every
// production package of the lockfile instead. The page fetches it on demand.
function openSourceNotice(): Plugin {
  const webDir = fileURLToPath(new URL('.', import.meta.url))
  const elfFiles = () => (process.env.NOLU_OSS_ELF ?? '').split(':').filter((file) => file !== '')
  const noticeOf = (paths: Set<string>) => `${JSON.stringify(buildOssNotice([...npmComponents(webDir, paths), ...debianComponents(elfFiles())]))}\n`
  return {
    name: 'nolu-open-source-notice',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'oss-notice.json', source: noticeOf(bundledPackagePaths(webDir, this.getModuleIds())) })
    },
    configureServer(server) {
      let cached: string | null = null
      server.middlewares.use('/oss-notice.json', (_request, response) => {
        cached ??= noticeOf(productionPackagePaths(webDir))
        response.setHeader('Content-Type', 'application/json')
        response.end(cached)
      })
    },
  }
}

// The programs embed this build in Qt WebEngine 6.4 (Chromium 102).
export default defineConfig({
  plugins: [vue(), contentSecurityPolicyMeta(), nativeBuildSettingsFile(), fendraldataBrowserModule(), openSourceNotice()],
  base: './',
  publicDir: 'shell/public',
  define: appDefines(),
  resolve: {
    alias: { 'vue-i18n': vueI18nFullBuild },
  },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    // Analytics in a chunk of its own, so that its size can be followed.
    rolldownOptions: {
      output: {
        // The chunk and the entry import each other: keep every module's evaluation in source order.
        strictExecutionOrder: true,
        codeSplitting: {
          includeDependenciesRecursively: false,
          groups: [{ name: 'analytics', test: (id: string) => id.startsWith(analyticsDir) }],
        },
      },
    },
  },
  server: { host: '127.0.0.1', strictPort: false },
})
