// A bag entry for the tests of the appearance helpers and the panel's lists.
import type { AppearanceItem } from './appearanceItems'

export function bagItem(asset_id: number, asset_name: string, asset_type: string, fields: Partial<AppearanceItem> = {}): AppearanceItem {
  return {
    asset_id,
    asset_name,
    asset_type,
    role_id: '0',
    quantity: 1,
    rarity: 'common',
    is_collect: 0,
    asset_code: '',
    region_code: '',
    series_name: '',
    star_level: 0,
    ...fields,
  }
}
