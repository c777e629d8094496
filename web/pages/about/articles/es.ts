import type { AboutArticle } from './article'

export const es: AboutArticle = {
  heading: 'Lleva a los héroes de Hollowmere a tu escritorio',
  intro: [
    'Tus personajes favoritos salen del juego para acompañarte mientras trabajas y juegas, y reaccionan a cada tecla que pulsas.',
    'Nolu Moxle es una mascota de escritorio basada en Hollowmere, con licencia oficial de Tarnwick, el estudio que también creó su propia mascota de escritorio.',
    'En el modo en línea, las mascotas de tus amigos se unen a la tuya en el escritorio para hacer clic, escribir y coleccionar juntos.',
  ],
  features: {
    title: 'Características',
    items: [
      'Los personajes de Hollowmere como mascotas de escritorio',
      'Una reacción a cada pulsación de tecla',
      'Cofres con personajes, accesorios y emoticonos de personajes',
      'Más de 200 personajes, 100 accesorios y 500 emoticonos para coleccionar',
      'Sesiones con hasta 20 amigos',
      'Descarga y juego gratuitos',
    ],
  },
  chests: {
    title: 'Reglas de los cofres',
    items: [
      'Cada clic del ratón y cada pulsación de tecla suman a tu contador.',
      'Se genera un cofre por cada 30 minutos de actividad.',
      'Reclamar un cofre consume 1000 pulsaciones, que se descuentan, e inicia el siguiente temporizador de 30 minutos.',
      'Puedes guardar como máximo 2 cofres sin reclamar; el temporizador se detiene mientras ambos huecos están llenos.',
      'Los cofres contienen objetos de distintos tipos y rarezas.',
    ],
  },
  gifts: {
    title: 'Regalos del primer inicio de sesión',
    groups: [
      { title: 'Personajes', items: ['El protagonista en su forma clásica masculina', 'La protagonista en su forma clásica femenina'] },
      { title: 'Personaje accesorio', items: ['Un compañero que acompaña a tu mascota'] },
      { title: 'Emoticonos', items: ['Ocho emoticonos de ese personaje accesorio'] },
    ],
  },
  rarity: {
    title: 'Rareza y probabilidad',
    items: ['Común: 90 %', 'Poco común: 9,5 %', 'Raro: 0,49 %', 'Épico: 0,01 %'],
  },
  starter: {
    title: 'Garantías de inicio',
    items: [
      'Tu primer cofre siempre contiene un personaje.',
      'Tu segundo cofre contiene un accesorio aleatorio.',
      'Cuando consigues un personaje, sus propios emoticonos se añaden al conjunto de recompensas.',
    ],
  },
  device: {
    title: 'Requisitos del equipo',
    groups: [
      {
        title: 'Mínimos',
        items: ['Sistema: Linux de 64 bits con escritorio X11', 'Procesador: Intel Core i5 de 6.ª generación o posterior, o un AMD Ryzen 5 equivalente', 'Memoria: 4 GB', 'Gráficos: cualquiera', 'Almacenamiento: 200 MB libres'],
      },
      {
        title: 'Recomendados',
        items: ['Sistema: Linux de 64 bits con escritorio X11', 'Procesador: Intel Core i5 de 10.ª generación o posterior, o un AMD Ryzen 5 equivalente', 'Memoria: 8 GB', 'Gráficos: cualquiera', 'Almacenamiento: 1 GB libre'],
      },
    ],
  },
  closing: '¿Listo? ¡Empieza a escribir y mira cómo cobran vida tus compañeros!',
}
