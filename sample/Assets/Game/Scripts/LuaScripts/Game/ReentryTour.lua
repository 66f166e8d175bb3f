-- A tour of the script host on the boot scene: a script bound to a new
-- object, a template out of the resources, a routine, and a re-entry of the
-- Lua environment, after which the new environment finds its objects again.

local function bind(hero, speed)
  local behaviour = hero:AddComponent(Host.Fenwrit.LuaBehaviour)
  behaviour.Script = "Hero"
  behaviour.Args = "{ speed = " .. speed .. " }"
  return behaviour
end

-- Scene objects outlive a re-entry of the scripts, but the scripts of the old
-- environment do not: the new one finds the hero and binds it again.
local hero = Host.Engine.SceneObject.Find("Hero")
if hero then
  print("ReentryTour: re-entered, and the hero is still there")
  Host.Engine.SceneObject.Destroy(hero:GetComponent(Host.Fenwrit.LuaBehaviour))
  bind(hero, -2)
  return
end

hero = Host.Engine.SceneObject("Hero")
bind(hero, 2)

-- A template out of the resource packages (the project's files in the editor).
local banner = Host.Drask.Resource.ResourceManager.Instantiate("Prefabs/Banner")
print("ReentryTour: the banner stands, with " .. banner.transform.childCount .. " flag")

-- A routine of the tracked runner: one second of game time, then a fresh
-- Lua environment.
Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(Host.Engine.WaitForSeconds(1))
  print("ReentryTour: a second later, re-entering the scripts")
  Host.Drask.Main.Inst:ReEnterLua()
end)
