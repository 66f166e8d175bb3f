-- A tour of the battle scene (Assets/BundleResources/Scenes/Battle/Battle.scene)
-- that plays it as a player would, through the input: a tap on the ground
-- sends the unit, then the skirmish's effects run; later a drag pans the view
-- and it glides on, the wheel zooms, and a tap on the button stays with the UI.

local E = Host.Engine
local battle = require "Battle"
local rig, camera = battle.rig, battle.camera

local function find(name) return E.SceneObject.Find(name) end

Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(E.WaitForSeconds(0.1))
  local tapAt = camera:WorldToScreenPoint(E.Vector3(3, 0, 2))
  E.InputFeed.MoveMouse(tapAt.x, tapAt.y)
  E.InputFeed.PressMouse(0)
  coroutine.yield(nil)
  E.InputFeed.ReleaseMouse(0)
  coroutine.yield(E.WaitForSeconds(0.2))
  battle.Skirmish()
end)

Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(E.WaitForSeconds(2))
  local feed = E.InputFeed
  local pivot = rig.transform
  local before = pivot.position
  feed.MoveMouse(640, 300)
  feed.PressMouse(0)
  coroutine.yield(nil)
  for i = 1, 20 do
    feed.MoveMouse(640 - 10 * i, 300)
    coroutine.yield(nil)
  end
  feed.MoveMouse(430, 300)  -- let go while still moving
  feed.ReleaseMouse(0)
  coroutine.yield(nil)
  local released = pivot.position
  coroutine.yield(E.WaitForSeconds(0.3))
  print(string.format("BattleTour: the drag panned the view by %.1f and it glided on by %.1f",
                      released.x - before.x, pivot.position.x - released.x))
  local zoom = rig:GetCurZoom()
  feed.Scroll(0, 3)
  coroutine.yield(nil)
  coroutine.yield(nil)
  print(string.format("BattleTour: the wheel zoomed from %.0f to %.0f", zoom, rig:GetCurZoom()))
  local wave = find("Canvas/Wave").transform
  local at = E.RectTransformUtility.WorldToScreenPoint(nil, wave:TransformPoint(E.Vector3(-90, 28, 0)))
  feed.MoveMouse(at.x, at.y)
  feed.PressMouse(0)
  coroutine.yield(nil)
  feed.ReleaseMouse(0)
  coroutine.yield(nil)
end)
