// The catalogue's records: an asset's picture with its offsets and, for a
// character skin, the layers the pet is drawn from; an atlas picture with the
// asset it highlights.

export type AppearanceAssetType = 'character_skin' | 'accessory' | 'emote'
export type AppearanceAtlasType = 'character_skin_atlas' | 'accessory_atlas' | 'emote_atlas'

export interface AppearanceLayer {
  url: string
  offset_x: number
  offset_y: number
  my_offset_x: number
  my_offset_y: number
}

export interface AppearanceAssetMeta extends AppearanceLayer {
  asset_id: number
  asset_type: AppearanceAssetType
  game_role_id: number
  body1?: AppearanceLayer
  head1?: AppearanceLayer
  body2?: AppearanceLayer
  head2?: AppearanceLayer
  body3?: AppearanceLayer
  atlas?: AppearanceLayer
}

export interface AppearanceAtlasMeta extends AppearanceLayer {
  asset_id: number
  asset_type: AppearanceAtlasType
  height_light_id: number
  game_role_id: number
}
