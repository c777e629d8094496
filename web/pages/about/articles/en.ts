import type { AboutArticle } from './article'

export const en: AboutArticle = {
  heading: 'Bring the heroes of Hollowmere to your desktop',
  intro: [
    'Your favourite characters step out of the game and keep you company while you work and play, reacting to every key you press.',
    'Nolu Moxle is a desktop pet themed on Hollowmere, officially licensed by Tarnwick, the studio behind a desktop pet of its own.',
    'Go online and your friends\' pets join yours on the desktop, so you can click, type and collect together.',
  ],
  features: {
    title: 'Features',
    items: [
      'The characters of Hollowmere as desktop pets',
      'A reaction to every key stroke',
      'Chests with characters, accessories and character emotes',
      'More than 200 characters, 100 accessories and 500 emotes to collect',
      'Sessions with up to 20 friends',
      'Free to download and play',
    ],
  },
  chests: {
    title: 'Chest rules',
    items: [
      'Every mouse click and key press adds to your count.',
      'One chest is generated for every 30 minutes of activity.',
      'Claiming a chest uses 1,000 counts, which are deducted, and starts the next 30-minute timer.',
      'You can hold at most 2 unclaimed chests; the timer pauses while both places are full.',
      'Chests hold items of varying type and rarity.',
    ],
  },
  gifts: {
    title: 'Gifts at your first login',
    groups: [
      { title: 'Characters', items: ['The protagonist in the male classic form', 'The protagonist in the female classic form'] },
      { title: 'Accessory character', items: ['One companion to ride along with your pet'] },
      { title: 'Emotes', items: ['Eight emotes of that accessory character'] },
    ],
  },
  rarity: {
    title: 'Rarity and chance',
    items: ['Common: 90%', 'Uncommon: 9.5%', 'Rare: 0.49%', 'Epic: 0.01%'],
  },
  starter: {
    title: 'Starter guarantees',
    items: [
      'Your first chest always holds a character.',
      'Your second chest holds a random accessory.',
      'Once you collect a character, its own emotes join the reward pool.',
    ],
  },
  device: {
    title: 'Device requirements',
    groups: [
      {
        title: 'Minimum',
        items: [
          'System: 64-bit Linux with an X11 desktop',
          'Processor: Intel Core i5 (6th generation) or newer, or an AMD Ryzen 5 equivalent',
          'Memory: 4 GB',
          'Graphics: any',
          'Storage: 200 MB free',
        ],
      },
      {
        title: 'Recommended',
        items: [
          'System: 64-bit Linux with an X11 desktop',
          'Processor: Intel Core i5 (10th generation) or newer, or an AMD Ryzen 5 equivalent',
          'Memory: 8 GB',
          'Graphics: any',
          'Storage: 1 GB free',
        ],
      },
    ],
  },
  closing: 'Ready? Start typing and watch your companions come to life!',
}
