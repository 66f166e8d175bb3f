-- The battle scene (Assets/BundleResources/Scenes/Battle/Battle.scene) under
-- a player's hands: a unit comes out of a pool, a tap on the ground sends it
-- there and it hears itself arrive; a drag pans the camera, the wheel zooms.
-- `Skirmish` plays the effects around the unit: its life bar drains, a bolt
-- strikes, an arc follows it and a burst of coins flies to the bank.
-- Required once the scene stands; the module's value is the battle.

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
find("Canvas/Wave"):GetComponent(E.UI.Button).onClick:Add(function() print("Battle: the unit waves") end)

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
print("Battle: spawned " .. unit.name .. " at x " .. unit.transform.position.x)

-- Its HUD rides along: the bar is put at its offset once, the number above it counts the damage.
local bar = find("LifeBar"):GetComponent(Host.HUDLifebar)
bar:SetParent(hang.hud_point, false)
bar:OnHealthChanged(1)
bar:OnShieldChanged(0.8)
local combat = find("CombatText"):GetComponent(Host.HUDCombatText)
combat.transform:SetParent(hang.hud_point, false)
combat.transform.localPosition = E.Vector3(0, 1.3, 0)
combat:TweenText(1250, 2, true, E.Ease.OutQuad)

-- A tap on the ground sends the unit there.
local touch = Host.Drask.Input.TouchGestureListener.Inst
touch.OnSimpleTapEvent:Add(function(x, y)
  local found, hit = E.Physics.Raycast(camera:ScreenPointToRay(E.Vector3(x, y, 0)))
  if not found then return end
  local point = hit.point
  print(string.format("Battle: tapped the ground at %.1f, %.1f", point.x, point.z))
  hang.move_agent:MoveTo(point.x, 0, point.z, 4, false, 0.2, function()
    local at = unit.transform.position
    print(string.format("Battle: the unit arrived at %.1f, %.1f", at.x, at.z))
  end, false)
end)

-- The effects around it.
local arc = find("Arc"):GetComponent(E.LineRenderer)
local bolt = find("Bolt"):GetComponent(Host.ShakeLight)
bolt:StartLight(find("Bolt/End").transform)
bolt:Show(1, 12)
local flight = componentWith(find("Coins"), "SetStopAction")
local arcUtil = componentWith(find("Arc"), "SetFollowTarget")

local battle = { camera = camera, rig = rig, unit = unit }

-- The effects around the unit, played inside a routine (it waits between steps).
function battle.Skirmish()
  flight:SetStopAction(function() print("Battle: the coins reached the bank") end)
  flight:Play(find("Bank").transform.position)
  arcUtil:SetStartTarget(find("Tower").transform)
  arcUtil:SetFollowTarget(unit.transform)
  for step = 1, 10 do
    coroutine.yield(E.WaitForSeconds(0.15))
    bar:OnHealthChanged(1 - step * 0.06)
    bar:OnShieldChanged(0.8 - step * 0.05)
  end
  print(string.format("Battle: the arc has %d points", arc.positionCount))
end

return battle
