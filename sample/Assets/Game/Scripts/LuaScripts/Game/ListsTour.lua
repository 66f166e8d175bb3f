-- Fills the lists scene: a list of a million items, a grid of numbered
-- cells and a wheel that reports the row in its middle.

local Find = function(path) return Host.Engine.SceneObject.Find('Canvas/' .. path) end
local Text = Host.Engine.UI.Text

local function label(node, text)
  node:Find('Label'):GetComponent(Text).text = text
end

-- A data source that fills `count` items, resetting the list once it can be used.
local function source(view, count, describe)
  local s = {}
  function s:OnInitialized() view:ResetItems(count) end
  function s:SetupNode(node, index) label(node, describe(index)) return false end
  function s:RemoveNode(node) end
  view.DataSource = s
  if view.IsInitialized then view:ResetItems(count) end
  return s
end

local list = Find('List'):GetComponent(Host.Fenwrit.OptimizedScrollView)
source(list, 1000000, function(i) return 'Item ' .. i .. ' of a million' end)

local grid = Find('Grid'):GetComponent(Host.Fenwrit.GridScrollView)
source(grid, 60, tostring)

-- The wheel is reached through the list descriptor beside it.
local wheel = Find('Wheel'):GetComponent(Host.Fenwrit.MVVM.Watcher.GroupWatcher).Target
source(wheel, 30, function(i) return 'Row ' .. i end)
wheel.OnSelect:Add(function(i) print('ListsTour: row ' .. (i + 1) .. ' is in the middle') end)

-- Somewhere far down the list, and a little way down the wheel.
Host.Drask.CoUtil.StartCoroutine(function()
  coroutine.yield(Host.Engine.WaitForSeconds(0.2))
  list:SmoothScrollTo(499999, 0.5, 0, 0)
  wheel:SmoothScrollTo(6, 0.4, 0.5, 0.5)
  coroutine.yield(Host.Engine.WaitForSeconds(1))
  print('ListsTour: the list shows items ' .. (list:GetVisibleHolder(0).ItemIndex + 1) .. ' to ' ..
        (list:GetVisibleHolder(list.VisibleItemsCount - 1).ItemIndex + 1) .. ' with ' ..
        Find('List/Viewport/Content').transform.childCount .. ' objects')
end)
