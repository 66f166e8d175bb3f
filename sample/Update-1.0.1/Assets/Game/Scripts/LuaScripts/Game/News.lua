-- What this content version tells the player: a key of the string tables.
-- Published as 1.0.1 over the project's own News.lua.
return {
  headline = "news_update",
}
