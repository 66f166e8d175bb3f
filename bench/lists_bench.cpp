// A recycling list of a million items against one of a hundred, all of one
// size: a frame that opens the list and a frame that scrolls it. Both keep
// the same holders, so the frames should cost about the same.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_ratios.h"
#include "engine/base/log.h"
#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/widgets/recycling_view.h"
#include "runtime/bootstrap.h"

namespace {

// A list whose items show their number, as a script's would.
class NumberList : public Engine::Widgets::ListAdapter {
 public:
  static void Describe(Engine::Class<NumberList, Engine::Widgets::ListAdapter>& type) {
    type.Name("Bench", "NumberList");
  }
  // The list holds this reference for its whole life; Rig fills in the content, the item template
  // and the spacing once the component exists.
  Engine::Ref<Engine::Widgets::ListParams> params = Engine::Widgets::ListParams::Make();

 protected:
  Engine::Widgets::ListParams* ListParameters() const override { return params.Get(); }
  // Relies on the template's shape: child 0 of the holder's root must be the label with the Text
  // on it, as Rig builds it. The number comes from itemIndex, since one holder shows different
  // items over time.
  void UpdateViewsHolder(Engine::Widgets::ItemViewsHolder& holder) override {
    Engine::Transform* label = holder.root->GetChild(0);
    label->sceneObject()->GetComponent<Engine::UI::Text>()->SetText("Item " + std::to_string(holder.itemIndex));
  }
};

// A canvas with a 360 x 540 list of items 64 high, 6 apart.
struct Rig {
  // The order matters: the application and runtime come first, then NumberList is registered, and
  // only then is it added as a component. The parameters are set before the first ResetItems,
  // which needs them to make items.
  explicit Rig(int count) {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    Engine::Registry::Current().Register<NumberList>();
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
    Engine::SceneObject* view = Rect("List", canvas->transform(), {360, 540});
    Engine::SceneObject* content = Rect("Content", view->transform(), {0, 0});
    auto* contentRect = Engine::RectTransform::Of(content->transform());
    // Both anchors lie on the parent's top edge, from its left to its right corner, and the pivot
    // is at the top centre, so the content spans the view's width and grows downwards.
    contentRect->SetAnchorMin({0, 1});
    contentRect->SetAnchorMax({1, 1});
    contentRect->SetPivot({0.5f, 1});
    Engine::SceneObject* item = Rect("Item", view->transform(), {340, 64});
    Engine::SceneObject* label = Rect("Label", item->transform(), {300, 40});
    label->AddComponent<Engine::UI::Text>();
    // The item is only a template to copy from, so it is switched off. It hangs under the view and
    // not under the content, which keeps it out of the holder count below.
    item->SetActive(false);
    list = view->AddComponent<NumberList>();
    list->params->content = contentRect;
    list->params->itemPrefab = Engine::RectTransform::Of(item->transform());
    list->params->spacing = 6;
    app->Frame(1.0 / 60);
    list->ResetItems(count);
    app->Frame(1.0 / 60);
    // Counted after a frame has run with the items set, so the list has had its chance to lay them
    // out. Items repeat every 64 + 6 = 70 units, so a 540 high view shows parts of nine at most,
    // whatever the count.
    holders = content->transform()->childCount();
  }
  static Engine::SceneObject* Rect(const std::string& name, Engine::Transform* parent, Engine::Vector2 size) {
    Engine::SceneObject* o = Engine::SceneObject::Create(name);
    auto* r = o->AddComponent<Engine::RectTransform>();
    o->transform()->SetParent(parent, false);
    r->SetSizeDelta(size);
    return o;
  }
  std::unique_ptr<Engine::Application> app;
  NumberList* list = nullptr;
  int holders = 0;
};

// Slot 0 is for the million, slot 1 for the hundred; -1 means that benchmark has not run.
int gHolders[2] = {-1, -1};

// The rig is built outside the timed loop, so only the resets and the frame are measured. The
// holder count is the one the rig took when it was set up.
void Open(benchmark::State& state, int count, int slot) {
  Rig rig(count);
  for (auto _ : state) {
    // Emptying the list first makes each pass open it afresh instead of setting the count it
    // already has.
    rig.list->ResetItems(0);
    rig.list->ResetItems(count);
    rig.app->Frame(1.0 / 60);
  }
  gHolders[slot] = rig.holders;
}

// Back and forth over the first 5000 pixels, 37 a frame: the same work for both lists.
void Scroll(benchmark::State& state, int count) {
  Rig rig(count);
  double step = 37;
  for (auto _ : state) {
    double next = rig.list->ScrollPosition() + step;
    // Turns round at either end. From 4995 the next stop would be 5032, so the step becomes -37
    // and next 5032 - 74 = 4958, one step back. A hundred items are 100 * 70 - 6 = 6994 long, more
    // than 5000 + 540, so the short list never reaches its end either.
    if (next > 5000 || next < 0) {
      step = -step;
      next += 2 * step;
    }
    rig.list->SetScrollPosition(next);
    rig.app->Frame(1.0 / 60);
  }
}

void BM_OpenAListOfAMillion(benchmark::State& s) { Open(s, 1000000, 0); }
void BM_OpenAListOfAHundred(benchmark::State& s) { Open(s, 100, 1); }
void BM_ScrollAListOfAMillion(benchmark::State& s) { Scroll(s, 1000000); }
void BM_ScrollAListOfAHundred(benchmark::State& s) { Scroll(s, 100); }

// No fixed iteration count here, so the reported names are the bare function names that main
// compares.
BENCHMARK(BM_OpenAListOfAMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAListOfAHundred)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollAListOfAMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollAListOfAHundred)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Logging is turned off before any rig exists, to keep log output out of the timings.
  Engine::Log::SetEnabled(false);
  int status = Bench::RunAndCompare(
      argc, argv,
      {
          {"open 1000000 / 100 items", "BM_OpenAListOfAMillion", "BM_OpenAListOfAHundred", 1.5},
          {"scroll 1000000 / 100 items", "BM_ScrollAListOfAMillion", "BM_ScrollAListOfAHundred", 1.5},
      });
  // A slot still at -1 means an open benchmark was left out, for instance by a filter, and there
  // is nothing to compare.
  if (gHolders[0] < 0 || gHolders[1] < 0) return 1;
  Bench::Report("scene objects under content 1M/100", std::to_string(gHolders[0]) + " / " + std::to_string(gHolders[1]),
                "equal", gHolders[0] == gHolders[1]);
  return status;
}
