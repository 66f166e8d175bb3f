// The UI particle effect of the sample's lists scene: its runs, its
// attractor and the order of its events, watched from Lua.

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace {

// Binds the scene's effect to the Lua global fx and records its events by name in heard. The
// random seed is fixed, so a run's particles are the same each time.
class UIParticles : public Tests::SampleScene {
 protected:
  UIParticles() : SampleScene("Lists") {
    Run(R"(
      Host.Engine.Random.InitState(7)
      fx = Host.Engine.SceneObject.Find('Canvas/Sparkles'):GetComponent(Host.Engine.Widgets.UIParticle)
      heard = {}
      for _, name in ipairs({'onStarted', 'onFirstParticleFinished', 'onAnyParticleFinished',
                             'onLastParticleFinished', 'onStopped'}) do
        fx[name]:Add(function() heard[#heard + 1] = name end)
      end
      -- The events, with runs of the same one folded: "onAnyParticleFinished x3".
      function Heard()
        local out, i = {}, 1
        while heard[i] do
          local j = i
          while heard[j + 1] == heard[i] do j = j + 1 end
          out[#out + 1] = heard[i] .. (j > i and (' x' .. (j - i + 1)) or '')
          i = j + 1
        end
        return table.concat(out, ', ')
      end
    )");
  }
};

TEST_F(UIParticles, AttractedParticlesEndAtTheTargetAndTheRunEndsAfterTheLast) {
  // 50 particles a second for 0.2 seconds make 10, the "x10" in the event list below.
  Run("fx.loop = false; fx.duration = 0.2; fx.emissionRate = 50");
  Frames(1);  // it plays on its start
  EXPECT_TRUE(Run("return fx.isPlaying").AsBool());
  Frames(8);
  // Read once and kept, so the vertex count is compared with the particles of the same frame.
  const int64_t flying = RunInt("return fx.particleCount");
  EXPECT_GT(flying, 4);
  EXPECT_EQ(RunInt("return fx.vertexCount"), 4 * flying);  // one quad a particle
  Frames(240);
  EXPECT_EQ(RunText("return Heard()"),
            "onStarted, onFirstParticleFinished, onAnyParticleFinished x10, onLastParticleFinished, onStopped");
  EXPECT_EQ(RunInt("return fx.particleCount"), 0);
  EXPECT_FALSE(Run("return fx.isPlaying").AsBool());
  EXPECT_EQ(RunInt("return fx.vertexCount"), 0);
}

TEST_F(UIParticles, WithoutATargetParticlesEndWithTheirLifeAndStopEndsARunAtOnce) {
  // 30 a second for 0.1 seconds make 3 particles, which end when their 0.3 seconds are over.
  Run(R"(
    fx.attractorTarget = nil
    fx.loop = false; fx.duration = 0.1; fx.emissionRate = 30; fx.startLifetime = 0.3
  )");
  Frames(40);
  EXPECT_EQ(RunText("return Heard()"),
            "onStarted, onFirstParticleFinished, onAnyParticleFinished x3, onLastParticleFinished, onStopped");

  // A count over a duration of zero is a rate without end: no particle, and the run ends.
  Run("heard = {}; fx.duration = 0; fx.emissionRate = 5 / 0; fx:Play()");
  Frames(2);
  EXPECT_EQ(RunText("return Heard()"), "onStarted, onStopped");

  // A looping run does not end by itself, so particles are still alive when Stop is called. No
  // frame passes between Stop and the checks: the particles must be gone when it returns.
  Run("heard = {}; fx.loop = true; fx.duration = 1; fx.emissionRate = 20; fx:Play()");
  Frames(30);
  EXPECT_GT(RunInt("return fx.particleCount"), 0);
  Run("fx:Stop()");
  EXPECT_EQ(RunInt("return fx.particleCount"), 0);
  EXPECT_FALSE(Run("return fx.isPlaying").AsBool());
  // Only the last entry is compared, since the run may have reported finished particles before the
  // stop.
  EXPECT_EQ(RunText("return heard[#heard]"), "onStopped");
}

TEST_F(UIParticles, AHandlerMayDestroyTheEffect) {
  Run(R"(
    fx.loop = true; fx.emissionRate = 40
    fx.onAnyParticleFinished:Add(function() Host.Engine.SceneObject.Destroy(fx.sceneObject) end)
  )");
  Frames(120);
  // A second finished particle would show as "x2". Neither the last-particle event nor onStopped
  // follows the destruction. The list heard is a Lua global, so it can still be read afterwards.
  EXPECT_EQ(RunText("return Heard()"), "onStarted, onFirstParticleFinished, onAnyParticleFinished");
  EXPECT_EQ(Engine::SceneObject::Find("Canvas/Sparkles"), nullptr);
}

}  // namespace
