-- A tour of the effects scene (Assets/Scenes/Effects.scene): it gives the
-- flowing frame its texture, switches the rainbow on, listens to the links,
-- knocks the health bar down so its trail shows, and taps a link.

local E = Host.Engine

local function find(name) return E.SceneObject.Find(name) end

-- Effects that scripts reach through their watchers are found on their object by a member.
local function componentWith(object, member)
  for _, c in ipairs(object:GetComponents(E.Component)) do
    if c[member] ~= nil then return c end
  end
end

-- The flowing frame's texture: a bright band on a dark run, drawn once.
local band = E.Texture2D(64, 8)
for x = 0, 63 do
  local glow = math.max(0, 1 - math.abs(x - 16) / 12)
  for y = 0, 7 do band:SetPixel(x, y, E.Color(0.25 + 0.75 * glow, 0.3 + 0.6 * glow, 0.45 + 0.55 * glow, 1)) end
end
band:Apply()
find("Canvas/Flow"):GetComponent(E.UI.RawImage).texture = band

-- The rainbow shows once its text is set through it.
local rainbow = componentWith(find("Canvas/Rainbow"), "OpenRainbow")
rainbow.Text = "RAINBOW TEXT"
print("EffectsTour: the rainbow has " .. rainbow.ColorCount .. " colours")

local story = componentWith(find("Canvas/Story"), "onClickLink")
story.onClickLink:Add(function(link, text) print("EffectsTour: the link " .. link .. " says " .. text) end)

find("Canvas/Hole"):GetComponent(E.UI.Button).onClick:Add(function() print("EffectsTour: the hole was tapped") end)

local bar = componentWith(find("Canvas/Bar"), "effectFillRect")
Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(E.WaitForSeconds(0.5))
  bar.value = 35  -- the fill drops at once, the trail follows over a second and a half
  -- A tap through the touch of the hole in the mask.
  local hole = find("Canvas/Hole").transform
  local at = E.RectTransformUtility.WorldToScreenPoint(nil, hole.position)
  E.InputFeed.MoveMouse(at.x, at.y)
  E.InputFeed.PressMouse(0)
  coroutine.yield(nil)
  E.InputFeed.ReleaseMouse(0)
  coroutine.yield(nil)
  print(string.format("EffectsTour: the story text is %d lines", story.lineCount))
end)
