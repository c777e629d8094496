// The two reward chests beside the pet as the page sees them.

export {
  CHEST_CLICK_COST,
  CHEST_COOLDOWN_MS,
  CHEST_LONGEST_WAIT_MS,
  CHEST_PRESS_RELEASE_MS,
  CHEST_PRESS_TO_OPEN_MS,
  CHEST_TICK_MS,
  CHEST_TWO_SIDES_FROM,
  isDuplicateReward,
  rewardLabelKey,
  useChests,
  type ChestOptions,
  type ChestRewardPopup,
  type Chests,
  type ChestSide,
} from './useChests'
