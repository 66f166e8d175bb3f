-- The entry module. The runtime requires it once per Lua environment, after
-- the content is up to date, and then calls the globals it defines: every
-- frame, on focus, pause and quit.
--
-- The game's road: greet the player, log in through the publisher SDK, say
-- hello to the game server and switch to the battle, where the mouse plays.

local RM = Host.Drask.Resource.ResourceManager
local frames = 0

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

-- The update screen stood in front of everything until the scripts ran; the game takes over here.
local updateScreen = Host.Engine.SceneObject.Find("Canvas/UIHotUpdate")
if updateScreen then updateScreen:SetActive(false) end

-- Every text the player reads comes from the string table of the chosen language.
local Localization = Host.Fenwrit.Locale.Localization
print("Bootstrap: [" .. tostring(Localization.LocaleCode) .. "] " .. Localization.Get("greeting", "Ada"))

-- A module that an update replaces: the restart after the download runs the new one.
local news = Localization.Get(require("News").headline, RM.GetLocalVersion())
print("Bootstrap: " .. news)

-- The switch passes through the loading scene; the battle's script runs once its scene stands.
local function goToBattle()
  local scenes = Host.Drask.Resource.Scenes.SceneManager.Inst
  scenes:Load("Battle/Battle")
  Host.Drask.CoUtil.StartCoroutine(function()
    while not scenes.IsDone do coroutine.yield(nil) end
    print("Bootstrap: the battle is on; tap the ground, drag to pan, scroll to zoom")
    Host.Engine.SceneObject.Find("Canvas/News"):GetComponent(Host.Engine.UI.Text).text = news
    local battle = require("Battle")
    Host.Drask.CoUtil.StartCoroutine(battle.Skirmish)
  end)
end

local function offline(why)
  print("Bootstrap: " .. why .. "; playing offline")
  goToBattle()
end

-- The game server's address is content: a table of the configuration package.
local function talkToTheGameServer()
  local address = require("rapidjson").decode(RM.LoadText("Config/GameServer"))
  local link = Host.Fenwrit.NetworkManager.Inst
  local answered = false
  link.LuaDispatch = function(arg)
    if answered then return end
    if arg == true then
      link:Send("hello")
    elseif type(arg) == "string" then
      print("Bootstrap: the game server answered \"" .. arg .. "\"")
      answered = true
      goToBattle()
    elseif arg == false then
      answered = true
      offline("no game server at " .. address.host .. ":" .. address.port)
    end
  end
  link:Connect(address.host, address.port, RM.GetLocalVersion())
end

-- The SDKs start in the facade's first frame and answer on threads of their
-- own; the facade brings every answer to this thread. Log in once they stand.
local agent = Host.SDKAgent.Inst
agent.onLoginSuccess = function()
  print("Bootstrap: logged in")
  talkToTheGameServer()
end
agent.onLoginFail = function() offline("the login failed") end
agent.onLoginCancel = function() offline("the login was cancelled") end
agent.onInitFail = function() offline("the SDK did not start") end
if agent.initialized then
  agent:Login()
else
  agent.onInitSuccess = function() agent:Login() end
end
