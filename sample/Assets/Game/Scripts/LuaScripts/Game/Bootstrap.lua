-- The entry module. The runtime requires it once per Lua environment and
-- then calls the globals it defines: every frame, on focus, pause and quit.

local frames = 0

-- The update screen stood in front of everything until the scripts ran; the game takes over here.
local updateScreen = Host.Engine.SceneObject.Find("Canvas/UIHotUpdate")
if updateScreen then updateScreen:SetActive(false) end

function GlobalUpdate()
  frames = frames + 1
end

function GlobalFixedUpdate() end
function GlobalLateUpdate() end

function GlobalApplicationFocus(focused)
  print("Bootstrap: focus " .. tostring(focused))
end

function GlobalApplicationPause(paused)
  print("Bootstrap: pause " .. tostring(paused))
end

function GlobalApplicationQuit()
  print("Bootstrap: quit after " .. frames .. " frames of this environment")
end

-- Gives the hero a script of this environment.
local function bind(hero, speed)
  local behaviour = hero:AddComponent(Host.Fenwrit.LuaBehaviour)
  behaviour.Script = "Hero"
  behaviour.Args = "{ speed = " .. speed .. " }"
  return behaviour
end

-- Every text the player reads comes from the string table of the chosen language.
local Localization = Host.Fenwrit.Locale.Localization
print("Bootstrap: [" .. tostring(Localization.LocaleCode) .. "] " .. Localization.Get("greeting", "Ada"))

-- Scene objects outlive a re-entry of the scripts, but the scripts of the old
-- environment do not: the new one finds the hero and binds it again.
local hero = Host.Engine.SceneObject.Find("Hero")
if hero then
  print("Bootstrap: re-entered, and the hero is still there")
  Host.Engine.SceneObject.Destroy(hero:GetComponent(Host.Fenwrit.LuaBehaviour))
  bind(hero, -2)
  return
end

hero = Host.Engine.SceneObject("Hero")
bind(hero, 2)

-- A template out of the resource packages (the project's files in the editor).
local banner = Host.Drask.Resource.ResourceManager.Instantiate("Prefabs/Banner")
print("Bootstrap: the banner stands, with " .. banner.transform.childCount .. " flag")

-- A routine of the tracked runner: one second of game time, then a fresh
-- Lua environment.
Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(Host.Engine.WaitForSeconds(1))
  print("Bootstrap: a second later, re-entering the scripts")
  Host.Drask.Main.Inst:ReEnterLua()
end)
