// The failure-counter API: the allow-list of keys the service wants, and the
// reports of counts. Controls: POST /__standin/alert-allow-list {keys} replaces
// the allow-list; GET /__standin/alert-reports lists the report bodies received.

import { keepNewest } from '../logs.mjs'

export const DEFAULT_ALERT_KEYS = [
  'runtime:unhandled_error',
  'runtime:unhandled_rejection',
  'network:offline_confirmed',
  'api:business_failed',
  'api:server_system_failed',
  'api:transport_failed',
  'auth:session_restore_failed',
  'auth:overseas_login_failed',
  'auth:overseas_callback_failed',
  'auth:inland_login_failed',
  'auth:inland_sdk_init_failed',
  'auth:inland_sdk_init_timeout',
  'config:appearance_catalog_load_failed',
  'config:remote_dictionary_load_failed',
  'config:activity_config_load_failed',
  'room:create_failed',
  'room:join_failed',
  'room:leave_failed',
  'room:reconnect_failed',
  'room:asset_mapping_miss',
  'socket:connect_failed',
  'socket:protocol_decode_failed',
  'installer:install_failed',
  'installer:uninstall_failed',
  'update:install_failed',
  'update:manifest_load_failed',
  'update:manual_download_open_failed',
  'redeem:submit_failed',
  'synthesis:same_level_failed',
  'synthesis:level_up_failed',
  'toast:delivery_failed',
  'desktop:native_menu_sync_failed',
  'desktop:window_hit_region_sync_failed',
  'desktop:taskbar_sync_failed',
  'desktop:passthrough_sync_failed',
  'desktop:panel_open_failed',
  'desktop:pet_scale_apply_failed',
  'desktop:autostart_sync_failed',
  'desktop:display_switch_failed',
  'preset:create_failed',
  'preset:delete_failed',
  'preset:apply_failed',
  'appearance:character_apply_failed',
  'appearance:accessory_apply_failed',
  'appearance:sticker_apply_failed',
  'reward:claim_failed',
  'boot:boot_snapshot_failed',
  'boot:window_layout_failed',
  'boot:main_mount_failed',
]

export default {
  name: 'alertReport',
  install(ctx) {
    let allowList = [...DEFAULT_ALERT_KEYS]
    let reports = []
    ctx.onReset(() => {
      allowList = [...DEFAULT_ALERT_KEYS]
      reports = []
    })
    ctx.route('POST', '/pandrel-api/frontend/report/config', () => ctx.ok(allowList))
    ctx.route('POST', '/pandrel-api/frontend/report/event-tracking', ({ body }) => {
      keepNewest(reports, body)
      return ctx.ok(null)
    })
    ctx.control('POST', 'alert-allow-list', ({ body }) => {
      if (!Array.isArray(body?.keys)) throw new Error('keys must be a list')
      allowList = body.keys
      return { json: { ok: true } }
    })
    ctx.control('GET', 'alert-reports', () => ({ json: reports }))
  },
}
