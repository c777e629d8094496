import type { AboutArticle } from './article'

export const fr: AboutArticle = {
  heading: 'Invitez les héros de Hollowmere sur votre bureau',
  intro: [
    'Vos personnages préférés sortent du jeu pour vous tenir compagnie pendant que vous travaillez ou jouez, et réagissent à chaque touche que vous frappez.',
    'Nolu Moxle est un compagnon de bureau sur le thème de Hollowmere, sous licence officielle de Tarnwick, le studio à qui l\'on doit aussi son propre compagnon de bureau.',
    'En mode en ligne, les compagnons de vos amis rejoignent le vôtre sur le bureau : cliquez, tapez et collectionnez ensemble.',
  ],
  features: {
    title: 'Fonctionnalités',
    items: [
      'Les personnages de Hollowmere comme compagnons de bureau',
      'Une réaction à chaque frappe',
      'Des coffres avec des personnages, des accessoires et des émoticônes de personnages',
      'Plus de 200 personnages, 100 accessoires et 500 émoticônes à collectionner',
      'Des sessions avec jusqu\'à 20 amis',
      'Téléchargement et jeu gratuits',
    ],
  },
  chests: {
    title: 'Règles des coffres',
    items: [
      'Chaque clic de souris et chaque frappe s\'ajoutent à votre compteur.',
      'Un coffre apparaît toutes les 30 minutes d\'activité.',
      'Ouvrir un coffre coûte 1 000 points, qui sont déduits, et lance le minuteur de 30 minutes suivant.',
      'Vous pouvez garder au plus 2 coffres non ouverts ; le minuteur s\'arrête tant que les deux emplacements sont pleins.',
      'Les coffres contiennent des objets de types et de raretés variés.',
    ],
  },
  gifts: {
    title: 'Cadeaux de première connexion',
    groups: [
      { title: 'Personnages', items: ['Le héros dans sa forme classique masculine', 'L\'héroïne dans sa forme classique féminine'] },
      { title: 'Personnage accessoire', items: ['Un compagnon qui accompagne votre personnage'] },
      { title: 'Émoticônes', items: ['Huit émoticônes de ce personnage accessoire'] },
    ],
  },
  rarity: {
    title: 'Rareté et probabilité',
    items: ['Commun : 90 %', 'Peu commun : 9,5 %', 'Rare : 0,49 %', 'Épique : 0,01 %'],
  },
  starter: {
    title: 'Garanties de départ',
    items: [
      'Votre premier coffre contient toujours un personnage.',
      'Votre deuxième coffre contient un accessoire aléatoire.',
      'Dès que vous obtenez un personnage, ses propres émoticônes rejoignent les récompenses possibles.',
    ],
  },
  device: {
    title: 'Configuration requise',
    groups: [
      {
        title: 'Minimale',
        items: ['Système : Linux 64 bits avec bureau X11', 'Processeur : Intel Core i5 de 6e génération ou plus récent, ou AMD Ryzen 5 équivalent', 'Mémoire : 4 Go', 'Graphismes : tous', 'Stockage : 200 Mo disponibles'],
      },
      {
        title: 'Recommandée',
        items: ['Système : Linux 64 bits avec bureau X11', 'Processeur : Intel Core i5 de 10e génération ou plus récent, ou AMD Ryzen 5 équivalent', 'Mémoire : 8 Go', 'Graphismes : tous', 'Stockage : 1 Go disponible'],
      },
    ],
  },
  closing: 'Prêt ? Commencez à taper et regardez vos compagnons prendre vie !',
}
