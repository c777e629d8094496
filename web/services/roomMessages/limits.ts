// What a push may grow the page to: members and the ids of a tap batch stop
// at the service's room capacity, nicknames at their length, and neither is
// read further than what can be kept.

/** The most members a room of the service holds. */
export const ROOM_CAPACITY = 100
/** Nicknames are cut to this many characters. */
export const ROOM_NICKNAME_MAX_LENGTH = 64
/** A tap batch is read this far at most: a full room's taps of one batch fit many times over. */
export const TAP_BATCH_MAX_LENGTH = 65_536
/** A nickname is read this far at most: its kept characters (surrogate pairs too) with blanks around them. */
export const NICKNAME_READ_LENGTH = ROOM_NICKNAME_MAX_LENGTH * 4
