-- A tour of the shop (Assets/Scenes/Shop.scene with ShopView.lua): it presses
-- the screen's buttons with the pointer, as a player would, and says what the
-- screen shows after each press.

local E = Host.Engine
local Feed = E.InputFeed

local function text(path) return E.SceneObject.Find(path):GetComponent(E.UI.Text).text end

local function report(after)
  local panel = E.SceneObject.Find("Canvas/Shop/Panel"):GetComponent(E.CanvasGroup)
  print(string.format("ShopTour: after %s the panel is %s, the gold reads %s, the title reads %s", after,
    panel.alpha > 0 and "open" or "closed", text("Canvas/Shop/Panel/Gold"), text("Canvas/Shop/Title")))
  local rows = E.SceneObject.Find("Canvas/Shop/Panel/Wares/Viewport/Content").transform
  if rows.childCount > 0 then
    print(string.format("ShopTour: %d chests in sight, the first reads %s", rows.childCount,
      rows:GetChild(0):Find("Label"):GetComponent(E.UI.Text).text))
  end
end

-- Presses at a point of the 1280 x 720 screen (origin bottom left) and waits for the screen to settle.
local function press(x, y)
  Feed.MoveMouse(x, y)
  Feed.PressMouse(0)
  coroutine.yield(nil)
  Feed.ReleaseMouse(0)
  coroutine.yield(E.WaitForSeconds(1))
end

-- The screen waits in the scene, inactive, until the scripts run: its view
-- script needs them. A game's screen manager would open it here.
E.SceneObject.Find("Canvas").transform:Find("Shop").sceneObject:SetActive(true)

Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(nil)
  report("starting")
  press(320, 80)   -- Open
  report("opening")
  press(480, 240)  -- Close, on the panel
  report("closing")
  press(960, 80)   -- Language
  report("switching the language")
  press(320, 80)   -- Open again: the count goes on from where it stood
  report("opening again")
end)
