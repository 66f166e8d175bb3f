-- The shop screen of Assets/Scenes/Shop.scene: a script view. Its root
-- carries the collector, which lists the view's watchers by path; the script
-- pushes values into them and hears the buttons through them.

local Localization = Host.Fenwrit.Locale.Localization
local Collector = Host.Fenwrit.MVVM.ViewWatcherCollector

-- The panel's states, as the panel watcher takes them.
local ENTER, LEAVE, HIDE = 1, 2, 4

-- Every language with a string table, in the order the button walks them.
local LANGUAGES = { "en", "zh", "cht", "pt", "rom", "jp", "kor" }

-- What the shop sells: chests of gold, a recycling list of them.
local CHESTS = { 100, 250, 500, 1200, 2500, 6000, 12500, 30000, 65000, 150000 }

return function(view)
  local watchers = view.sceneObject:GetComponent(Collector)
  local function watcher(path) return watchers:GetWatcher(path) end

  local self = { gold = 0 }
  local panel, gold = watcher("panel"), watcher("gold")

  panel:OnValueChanged(HIDE)  -- the shop starts closed
  gold:OnValueChanged(self.gold)

  watcher("open").Callback = function()
    panel:OnValueChanged(ENTER)
    self.gold = self.gold + 12500
    gold:OnValueChanged(self.gold)  -- counts up from what it showed
  end
  watcher("close").Callback = function() panel:OnValueChanged(LEAVE) end

  -- The list the group watcher describes: this script is its data source.
  -- Holders exist only for the rows in sight; each is filled as it comes in.
  local wares = watcher("wares").Target
  local source = {}
  function source:OnInitialized() wares:ResetItems(#CHESTS) end
  function source:SetupNode(node, index)
    node:Find("Label"):GetComponent(Host.Engine.UI.Text).text = Localization.Get("shop_ware", CHESTS[index])
    return false
  end
  function source:RemoveNode(node) end
  wares.DataSource = source
  if wares.IsInitialized then wares:ResetItems(#CHESTS) end

  -- Every localised text follows the string table: switching it changes them all at once.
  watcher("language").Callback = function()
    local current = Localization.LocaleCode
    local next = LANGUAGES[1]
    for i, code in ipairs(LANGUAGES) do
      if code == current then next = LANGUAGES[i % #LANGUAGES + 1] end
    end
    Localization.LocaleCode = next
    wares:ResetItems(#CHESTS)  -- the rows are filled again in the new language
  end

  return self
end
