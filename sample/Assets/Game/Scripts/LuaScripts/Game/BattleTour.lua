-- A skirmish on the battle scene (Assets/Scenes/Battle.scene): a unit comes
-- out of a pool, a tap on the ground sends it there and it hears itself
-- arrive; meanwhile its life bar drains, a combat number counts up, a bolt
-- strikes, an arc follows the unit and a burst of coins flies to the bank.

local E = Host.Engine
local P = Host.Fenwrit.Pool

local function find(name) return E.SceneObject.Find(name) end
local camera = find("Rig/Eye"):GetComponent(E.Camera)

-- The camera rig: drag to pan the view (it glides on after the release), the
-- wheel or a pinch zooms. It ignores the pointer while that is over the UI.
local rig = find("Rig"):GetComponent(Host.CameraController)
rig:ChangeTouchRotateEnable(false)
rig:ChangeTouchMoveEnable(true)
rig:ChangeTouchZoomEnable(true)

-- A button of the UI: a tap on it is the button's, not the ground's.
find("Canvas/Wave"):GetComponent(E.UI.Button).onClick:Add(function() print("BattleTour: the unit waves") end)

-- A white square half a unit wide (100 pixels a unit) for the life bar's fills.
local white = E.Texture2D(50, 50)
for x = 0, 49 do
  for y = 0, 49 do white:SetPixel(x, y, E.Color(1, 1, 1, 1)) end
end
white:Apply()
local square = E.Sprite.Create(white, E.Rect(0, 0, 50, 50), E.Vector2(0, 0.5))

-- Effects that scripts cannot name are reached on their object by a member.
local function componentWith(object, member)
  for _, c in ipairs(object:GetComponents(E.Component)) do
    if c[member] then return c end
  end
end
for _, piece in ipairs({"LifeBar/Back", "LifeBar/Hp", "LifeBar/Shield"}) do
  find(piece):GetComponent(E.SpriteRenderer).sprite = square
end

-- The unit comes from a pool of the scene's template.
local template = find("Templates").transform:Find("Unit")
local group = P.PoolManager.CreateGroup("units")
local pool = P.ObjectPool()
pool.Prefab = template
group:InitializeObjectPool(pool)
local unit = group:Spawn(template, E.Vector3(-3, 0, -2)).sceneObject
unit:SetActive(true)
local hang = unit:GetComponent(Host.HangPointActor)
print("BattleTour: spawned " .. unit.name .. " at x " .. unit.transform.position.x)

-- Its HUD rides along: the bar is put at its offset once, the number above it counts the damage.
local bar = find("LifeBar"):GetComponent(Host.HUDLifebar)
bar:SetParent(hang.hud_point, false)
bar:OnHealthChanged(1)
bar:OnShieldChanged(0.8)
local combat = find("CombatText"):GetComponent(Host.HUDCombatText)
combat.transform:SetParent(hang.hud_point, false)
combat.transform.localPosition = E.Vector3(0, 1.3, 0)
combat:TweenText(1250, 2, true, E.Ease.OutQuad)

-- A tap on the ground: the touch goes through the input like a player's.
local tapAt = camera:WorldToScreenPoint(E.Vector3(3, 0, 2))
local touch = Host.Drask.Input.TouchGestureListener.Inst
touch.OnSimpleTapEvent:Add(function(x, y)
  local found, hit = E.Physics.Raycast(camera:ScreenPointToRay(E.Vector3(x, y, 0)))
  if not found then return end
  local point = hit.point
  print(string.format("BattleTour: tapped the ground at %.1f, %.1f", point.x, point.z))
  hang.move_agent:MoveTo(point.x, 0, point.z, 4, false, 0.2, function()
    local at = unit.transform.position
    print(string.format("BattleTour: the unit arrived at %.1f, %.1f", at.x, at.z))
  end, false)
end)

-- The effects around it.
local arc = find("Arc"):GetComponent(E.LineRenderer)
local bolt = find("Bolt"):GetComponent(Host.ShakeLight)
bolt:StartLight(find("Bolt/End").transform)
bolt:Show(1, 12)
local flight = componentWith(find("Coins"), "SetStopAction")
local arcUtil = componentWith(find("Arc"), "SetFollowTarget")

Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(E.WaitForSeconds(0.1))
  E.InputFeed.MoveMouse(tapAt.x, tapAt.y)
  E.InputFeed.PressMouse(0)
  coroutine.yield(nil)
  E.InputFeed.ReleaseMouse(0)
  coroutine.yield(E.WaitForSeconds(0.2))
  flight:SetStopAction(function() print("BattleTour: the coins reached the bank") end)
  flight:Play(find("Bank").transform.position)
  arcUtil:SetStartTarget(find("Tower").transform)
  arcUtil:SetFollowTarget(unit.transform)
  for step = 1, 10 do
    coroutine.yield(E.WaitForSeconds(0.15))
    bar:OnHealthChanged(1 - step * 0.06)
    bar:OnShieldChanged(0.8 - step * 0.05)
  end
  print(string.format("BattleTour: the arc has %d points", arc.positionCount))
end)

-- The rig and the UI under a player's hands: a drag pans and the view glides
-- on, the wheel zooms, and a tap on the button stays with the UI.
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
