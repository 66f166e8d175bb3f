// The health slider: the fill jumps, the effect fill follows over its
// duration, and the value's rules (bounds, whole numbers, directions) hold.
// The slider is read from a scene file as content places it.

#include "runtime/ui/hp_slider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_loader.h"
#include "engine/tween/tween.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Engine::UI::HpSlider;

const char* kBar = R"({"objects": [{"name": "Canvas", "components": [{"class": "Engine.RectTransform"},
    {"class": "Engine.Canvas"}], "children": [
  {"name": "Bar", "components": [
     {"class": "Engine.RectTransform", "fields": {"sizeDelta": [200, 20]}},
     {"class": "Engine.UI.HpSlider", "fields": {
        "fillRect": {"ref": "Canvas/Bar/Area/Fill", "component": "Engine.RectTransform"},
        "effectFillRect": {"ref": "Canvas/Bar/Area/Effect", "component": "Engine.RectTransform"},
        "maxValue": 100, "value": 80}}],
   "children": [{"name": "Area", "components": [{"class": "Engine.RectTransform",
        "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}], "children": [
     {"name": "Effect", "components": [{"class": "Engine.RectTransform"}, {"class": "Engine.UI.Image"}]},
     {"name": "Fill", "components": [{"class": "Engine.RectTransform"}, {"class": "Engine.UI.Image"}]}]}]}]}]})";

class HpSliderTest : public Tests::RuntimeFixture {
 protected:
  void SetUp() override {
    Engine::Scene* scene = app_.CreateScene("Bar");
    app_.SetActiveScene(scene);
    Engine::SceneLoader::LoadTextInto(kBar, "bar.scene", *scene);
    Frames(40);  // the effect fill settles at the authored value
    bar_ = static_cast<HpSlider*>(Engine::SceneObject::Find("Bar")->GetComponent(&Engine::TypeOf<HpSlider>()));
    bar_->onValueChanged.Add([this](float v) { heard_.push_back(v); });
  }
  float Fill() const { return bar_->fillRect()->anchorMax().x; }
  float Effect() const { return bar_->effectFillRect()->anchorMax().x; }

  HpSlider* bar_ = nullptr;
  std::vector<float> heard_;
};

TEST_F(HpSliderTest, TheFillJumpsAndTheEffectFillFollowsWithItsEase) {
  EXPECT_FLOAT_EQ(Fill(), 0.8f);
  EXPECT_FLOAT_EQ(Effect(), 0.8f);
  bar_->SetValue(30);
  EXPECT_FLOAT_EQ(Fill(), 0.3f);
  EXPECT_FLOAT_EQ(Effect(), 0.8f);
  EXPECT_EQ(heard_, std::vector<float>{30});
  Frames(15);  // a quarter of a second: half the time, three quarters of the way out of an out-quadratic ease
  EXPECT_NEAR(Effect(), 0.8f - 0.5f * 0.75f, 1e-3);

  // A new value while it moves: the next tween starts where the effect fill is.
  const float at = Effect();
  bar_->SetValue(50);
  EXPECT_NEAR(Effect(), at, 1e-5);
  Frames(31);
  EXPECT_NEAR(Effect(), 0.5f, 1e-5);

  const int playing = Engine::Tweens::PlayingCount();
  bar_->SetValue(50);  // the same value: nothing is raised, no tween starts
  EXPECT_EQ(Engine::Tweens::PlayingCount(), playing);
  EXPECT_EQ(heard_, (std::vector<float>{30, 50}));

  bar_->SetValueWithoutNotify(10);
  EXPECT_FLOAT_EQ(Fill(), 0.1f);
  EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(HpSliderTest, ValuesFollowTheBoundsTheWholeNumbersAndTheDirection) {
  bar_->SetWholeNumbers(true);
  const std::pair<float, float> rounding[] = {{2.5f, 2}, {3.5f, 4}, {-7, 0}, {1000, 100}};
  for (const auto& [in, out] : rounding) {
    bar_->SetValue(in);
    EXPECT_EQ(bar_->value(), out) << in;
  }
  bar_->SetWholeNumbers(false);
  bar_->SetValue(25);
  bar_->SetDirectionValue(static_cast<int>(HpSlider::Direction::RightToLeft));
  EXPECT_FLOAT_EQ(bar_->fillRect()->anchorMin().x, 0.75f);
  EXPECT_FLOAT_EQ(bar_->fillRect()->anchorMax().x, 1);

  bar_->SetMinValue(100);  // minimum equal to maximum: nothing is shown
  EXPECT_EQ(bar_->normalizedValue(), 0);
  EXPECT_FLOAT_EQ(bar_->fillRect()->anchorMin().x, 1);
  Frames(40);
  EXPECT_FLOAT_EQ(bar_->effectFillRect()->anchorMin().x, 1);
}

}  // namespace
