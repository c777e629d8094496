// The shape of a built-in about article: the same seven sections and a
// closing sentence in every language.

export interface ArticleList {
  title: string
  items: string[]
}

export interface AboutArticle {
  /** The introduction's heading and its three paragraphs. */
  heading: string
  intro: [string, string, string]
  features: ArticleList
  chests: ArticleList
  /** Characters, accessory character, emotes. */
  gifts: { title: string; groups: [ArticleList, ArticleList, ArticleList] }
  rarity: ArticleList
  starter: ArticleList
  /** Minimum, then recommended. */
  device: { title: string; groups: [ArticleList, ArticleList] }
  closing: string
}
