import type { AboutArticle } from './article'

export const de: AboutArticle = {
  heading: 'Hol dir die Helden von Hollowmere auf den Desktop',
  intro: [
    'Deine Lieblingsfiguren steigen aus dem Spiel, leisten dir bei Arbeit und Spiel Gesellschaft und reagieren auf jeden Tastendruck.',
    'Nolu Moxle ist ein Desktop-Haustier rund um Hollowmere, offiziell lizenziert von Tarnwick, dem Studio hinter einem eigenen Desktop-Haustier.',
    'Im Online-Modus besuchen dich die Haustiere deiner Freunde auf dem Desktop – klickt, tippt und sammelt gemeinsam.',
  ],
  features: {
    title: 'Funktionen',
    items: [
      'Die Figuren aus Hollowmere als Desktop-Haustiere',
      'Eine Reaktion auf jeden Tastendruck',
      'Truhen mit Figuren, Accessoires und Figuren-Emotes',
      'Über 200 Figuren, 100 Accessoires und 500 Emotes zum Sammeln',
      'Sitzungen mit bis zu 20 Freunden',
      'Kostenlos herunterladen und spielen',
    ],
  },
  chests: {
    title: 'Truhenregeln',
    items: [
      'Jeder Mausklick und jeder Tastendruck erhöht deinen Zähler.',
      'Alle 30 Minuten Aktivität entsteht eine Truhe.',
      'Das Öffnen einer Truhe kostet 1.000 Zählungen, die abgezogen werden, und startet den nächsten 30-Minuten-Timer.',
      'Höchstens 2 ungeöffnete Truhen werden gehalten; sind beide Plätze belegt, pausiert der Timer.',
      'Truhen enthalten Gegenstände unterschiedlicher Art und Seltenheit.',
    ],
  },
  gifts: {
    title: 'Geschenke bei der ersten Anmeldung',
    groups: [
      { title: 'Figuren', items: ['Der Protagonist in klassischer männlicher Form', 'Die Protagonistin in klassischer weiblicher Form'] },
      { title: 'Accessoire-Figur', items: ['Ein Begleiter, der mit deinem Haustier mitreist'] },
      { title: 'Emotes', items: ['Acht Emotes dieser Accessoire-Figur'] },
    ],
  },
  rarity: {
    title: 'Seltenheit und Wahrscheinlichkeit',
    items: ['Gewöhnlich: 90 %', 'Ungewöhnlich: 9,5 %', 'Selten: 0,49 %', 'Episch: 0,01 %'],
  },
  starter: {
    title: 'Startgarantien',
    items: [
      'Deine erste Truhe enthält immer eine Figur.',
      'Deine zweite Truhe enthält ein zufälliges Accessoire.',
      'Sobald du eine Figur gesammelt hast, kommen ihre eigenen Emotes in den Belohnungspool.',
    ],
  },
  device: {
    title: 'Systemanforderungen',
    groups: [
      {
        title: 'Minimum',
        items: ['System: 64-Bit-Linux mit X11-Desktop', 'Prozessor: Intel Core i5 (6. Generation) oder neuer bzw. vergleichbarer AMD Ryzen 5', 'Arbeitsspeicher: 4 GB', 'Grafik: beliebig', 'Speicher: 200 MB frei'],
      },
      {
        title: 'Empfohlen',
        items: ['System: 64-Bit-Linux mit X11-Desktop', 'Prozessor: Intel Core i5 (10. Generation) oder neuer bzw. vergleichbarer AMD Ryzen 5', 'Arbeitsspeicher: 8 GB', 'Grafik: beliebig', 'Speicher: 1 GB frei'],
      },
    ],
  },
  closing: 'Bereit? Fang an zu tippen und erwecke deine Begleiter zum Leben!',
}
