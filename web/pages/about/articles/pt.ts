import type { AboutArticle } from './article'

export const pt: AboutArticle = {
  heading: 'Leve os heróis de Hollowmere para a sua área de trabalho',
  intro: [
    'Seus personagens favoritos saem do jogo para fazer companhia enquanto você trabalha e joga, reagindo a cada tecla que você pressiona.',
    'Nolu Moxle é um pet de área de trabalho com o tema de Hollowmere, licenciado oficialmente pela Tarnwick, o estúdio que também criou o seu próprio pet de área de trabalho.',
    'No modo online, os pets dos seus amigos se juntam ao seu na área de trabalho para clicar, digitar e colecionar juntos.',
  ],
  features: {
    title: 'Recursos',
    items: [
      'Os personagens de Hollowmere como pets de área de trabalho',
      'Uma reação a cada tecla pressionada',
      'Baús com personagens, acessórios e emotes de personagens',
      'Mais de 200 personagens, 100 acessórios e 500 emotes para colecionar',
      'Sessões com até 20 amigos',
      'Download e jogo gratuitos',
    ],
  },
  chests: {
    title: 'Regras dos baús',
    items: [
      'Cada clique do mouse e cada tecla pressionada somam à sua contagem.',
      'Um baú é gerado a cada 30 minutos de atividade.',
      'Resgatar um baú usa 1.000 contagens, que são descontadas, e inicia o próximo cronômetro de 30 minutos.',
      'Você pode guardar no máximo 2 baús não resgatados; o cronômetro pausa enquanto os dois espaços estão ocupados.',
      'Os baús contêm itens de tipos e raridades variados.',
    ],
  },
  gifts: {
    title: 'Presentes do primeiro login',
    groups: [
      { title: 'Personagens', items: ['O protagonista na forma clássica masculina', 'A protagonista na forma clássica feminina'] },
      { title: 'Personagem acessório', items: ['Um companheiro que acompanha o seu pet'] },
      { title: 'Emotes', items: ['Oito emotes desse personagem acessório'] },
    ],
  },
  rarity: {
    title: 'Raridade e chance',
    items: ['Comum: 90%', 'Incomum: 9,5%', 'Raro: 0,49%', 'Épico: 0,01%'],
  },
  starter: {
    title: 'Garantias iniciais',
    items: [
      'Seu primeiro baú sempre contém um personagem.',
      'Seu segundo baú contém um acessório aleatório.',
      'Depois que você coleta um personagem, os emotes dele entram no conjunto de recompensas.',
    ],
  },
  device: {
    title: 'Requisitos do dispositivo',
    groups: [
      {
        title: 'Mínimos',
        items: ['Sistema: Linux de 64 bits com área de trabalho X11', 'Processador: Intel Core i5 de 6ª geração ou mais recente, ou AMD Ryzen 5 equivalente', 'Memória: 4 GB', 'Gráficos: qualquer', 'Armazenamento: 200 MB livres'],
      },
      {
        title: 'Recomendados',
        items: ['Sistema: Linux de 64 bits com área de trabalho X11', 'Processador: Intel Core i5 de 10ª geração ou mais recente, ou AMD Ryzen 5 equivalente', 'Memória: 8 GB', 'Gráficos: qualquer', 'Armazenamento: 1 GB livre'],
      },
    ],
  },
  closing: 'Pronto? Comece a digitar e veja seus companheiros ganharem vida!',
}
