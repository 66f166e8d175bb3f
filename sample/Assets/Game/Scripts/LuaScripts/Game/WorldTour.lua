-- A tour of the world scene (Assets/Scenes/World.scene): it gives the flag a
-- sprite, starts the animations that wait for a script, and after a second
-- asks the physics what the camera sees.

local E = Host.Engine
local Utils = Host.Drask.Utils.EngineUtils

local function find(name) return E.SceneObject.Find(name) end

-- The flag's sprite: a banner drawn into a texture.
local texture = E.Texture2D(32, 20)
for x = 0, 31 do
  for y = 0, 19 do
    local band = (y // 5) % 2 == 0
    texture:SetPixel(x, y, band and E.Color(0.9, 0.2, 0.2, 1) or E.Color(1, 1, 1, 1))
  end
end
texture:Apply()
local flag = find("Flag")
flag:GetComponent(E.SpriteRenderer).sprite = E.Sprite.Create(texture, E.Rect(0, 0, 32, 20), E.Vector2(0, 0.5))
local spins = 0
flag:GetComponent(E.ClipStatePlayer):TryPlayAnim("spin", function() spins = spins + 1 end)

find("Pillar"):GetComponent(E.Animator):Play("Sway")
local skeleton = find("Hero"):GetComponent(E.Skeleton)
local waves = 0
skeleton.AnimationState.Complete:Add(function() waves = waves + 1 end)
skeleton.AnimationState:SetAnimation(1, "idle", true)

local function report()
  local eye = find("Eye")
  local camera = eye:GetComponent(E.Camera)
  for _, name in ipairs({"Crate", "Hero"}) do
    local target = find(name).transform.position
    local hit = Utils.RaycastLine(eye.transform.position, target - eye.transform.position)
    print("WorldTour: towards " .. name .. " the ray hits " .. (hit.collider and hit.collider.sceneObject.name or "nothing"))
  end
  local screen = camera:WorldToScreenPoint(find("Crate").transform.position)
  local found, hit = E.Physics.Raycast(camera:ScreenPointToRay(screen))
  print("WorldTour: the crate's pixel shows " .. (found and hit.collider.sceneObject.name or "nothing"))
  for _, name in ipairs({"Crate", "Comet"}) do
    local above = find(name).transform.position + E.Vector3(0, 10, 0)
    local names = {}
    for _, h in ipairs(Utils.RayCastLayer(above, E.Vector3(0, -1, 0), 20, -1)) do
      names[#names + 1] = h.collider.sceneObject.name
    end
    table.sort(names)
    print("WorldTour: straight down through the " .. name .. ": " .. table.concat(names, ","))
  end
  local sparks = find("Sparks"):GetComponent(E.ParticleSystem)
  print(string.format("WorldTour: %d sparks, %d waves, %d spins, trail of %d points", sparks.particleCount, waves,
                      spins, find("Comet"):GetComponent(E.TrailRenderer).positionCount))
end

Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(E.WaitForSeconds(1.9))
  report()
end)
