-- What this content version tells the player: a key of the string tables.
-- The sample's update (sample/Update-1.0.1) replaces this file; after the
-- download the game restarts and the scripts read the new one.
return {
  headline = "news_carried",
}
