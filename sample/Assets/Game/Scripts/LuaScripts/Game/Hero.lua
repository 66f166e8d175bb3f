-- A script bound to a scene object by a LuaBehaviour. The module's value is
-- called with the view table and the arguments; it returns the instance.

return function(view, args)
  local self = { speed = args and args.speed or 1, steps = 0 }
  local transform = view.transform

  view.behaviour:RegisterCallback("Update", function()
    self.steps = self.steps + 1
    local p = transform.position
    transform.position = Host.Engine.Vector3(p.x + self.speed * 0.01, p.y, p.z)
    if self.steps == 30 then
      print(string.format("Hero: 30 steps at speed %d, now at x = %.2f", self.speed, transform.position.x))
    end
  end)

  view.behaviour:RegisterCallback("OnDestroy", function()
    print("Hero: destroyed after " .. self.steps .. " steps")
  end)

  print("Hero: ready on " .. view.sceneObject.name)
  return self
end
