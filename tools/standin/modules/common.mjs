// Common service configuration; its GET is also the network monitor's health request.

/** Catalog time stamp of the appearance catalog the stand-in announces. */
export const ASSETS_JSON_TS = 1_700_000_000_000

export default {
  name: 'common',
  install(ctx) {
    ctx.route('GET', '/api/common/activity-config', () =>
      ctx.ok({
        server_time: ctx.clock.now(),
        // The asset host is the stand-in itself: its files live under their own paths.
        assets_host: ctx.origin(),
        assets_json_ts: ctx.assetsJsonTs?.() ?? ASSETS_JSON_TS,
      }),
    )
  },
}
