// The UI's frame cost when nothing changed and when one text among many
// changed (drawing left out), and running tweens against a bare loop that
// calls the same ease and setter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench/bench_ratios.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "runtime/bootstrap.h"

namespace {

// Counts calls, not bytes, from the whole process and all its threads. Relaxed order is enough, as
// nothing else is synchronised through it.
std::atomic<int64_t> gNews{0};

}  // namespace

// Counts native allocations so a frame can show that it makes none.
void* operator new(size_t n) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for zero bytes, while operator new must return a real pointer, so a
  // zero request asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;  // NOLINT
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The replaced operator new takes its memory from malloc, so both forms of delete must give it
// back with free.
void operator delete(void* p) noexcept { std::free(p); }          // NOLINT
void operator delete(void* p, size_t) noexcept { std::free(p); }  // NOLINT
#pragma GCC diagnostic pop

namespace {

// A canvas of `n` graphics, half texts and half images, laid out once.
struct Ui {
  // Everything is built and two frames are run here, so the first layout is over before a
  // benchmark starts to measure.
  explicit Ui(int n) {
    Engine::Device d;
    d.platform = Engine::RuntimePlatform::WindowsEditor;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    Engine::SceneObject* canvas = Engine::SceneObject::Create("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
    for (int i = 0; i < n; ++i) {
      Engine::SceneObject* o = Engine::SceneObject::Create("Item");
      auto* rt = o->AddComponent<Engine::RectTransform>();
      o->transform()->SetParent(canvas->transform(), false);
      rt->SetSizeDelta(Engine::Vector2(160, 30));
      // Places the items in 8 columns 160 apart and 24 rows 30 apart, centred on the canvas: x
      // runs from -560 to 560 and y from -345 to 345. After 8 * 24 = 192 items the grid starts
      // again, so item 192 lies on top of item 0.
      rt->SetAnchoredPosition(
          Engine::Vector2(static_cast<float>(i % 8) * 160 - 560, static_cast<float>(i / 8 % 24) * 30 - 345));
      // Even items are texts and odd ones images, so 2000 items give 1000 texts.
      if (i % 2 == 0) {
        auto* t = o->AddComponent<Engine::UI::Text>();
        t->SetText("Item " + std::to_string(i));
        texts.push_back(t);
      } else {
        o->AddComponent<Engine::UI::Image>();
      }
    }
    app->Frame(1.0 / 60);
    app->Frame(1.0 / 60);
  }
  std::unique_ptr<Engine::Application> app;
  std::vector<Engine::UI::Text*> texts;
};

// Both start at -1, below any real result, so the first run replaces them through max and main can
// tell that the benchmark did not run.
int64_t gRebuildsPerFrame = -1;
double gAllocationsPerFrame = -1;

void BM_FrameOf2000UnchangedGraphics(benchmark::State& state) {
  Ui ui(2000);
  const uint64_t rebuilds = Engine::UiLayout::RebuildCount();
  int64_t news = 0;
  for (auto _ : state) {
    // The counter is read just before and after the frame, which leaves out allocations made by
    // the benchmark library or the setup.
    const int64_t before = gNews.load();
    ui.app->Frame(1.0 / 60);  // a whole frame: input, steps, tweens, layout; no drawing
    news += gNews.load() - before;
  }
  // RebuildCount is a running total, so the count from before the loop is taken off. The
  // difference covers all the frames of the run and is not divided, so a single rebuild among
  // thousands of frames still shows.
  const auto built = static_cast<int64_t>(Engine::UiLayout::RebuildCount() - rebuilds);
  const double allocations = static_cast<double>(news) / static_cast<double>(state.iterations());
  state.counters["meshes_built"] = static_cast<double>(built);
  state.counters["allocations_per_frame"] = allocations;
  // The worst repetition counts: an unchanged frame builds and allocates nothing in any of them.
  gRebuildsPerFrame = std::max(gRebuildsPerFrame, built);
  gAllocationsPerFrame = std::max(gAllocationsPerFrame, allocations);
}

void ChangeOneText(benchmark::State& state, int n) {
  Ui ui(n);
  // Takes a text from the middle: with 2000 items index 500 of 1000, which is item 1000; with 20
  // items index 5 of 10, which is item 10.
  Engine::UI::Text* text = ui.texts[ui.texts.size() / 2];
  const std::string a = "Changed text A", b = "Changed text B";
  bool flip = false;
  for (auto _ : state) {
    // The two strings differ, so every pass makes a real change; setting the same text again might
    // cost nothing. The first pass turns flip to true and sets a.
    text->SetText((flip = !flip) ? a : b);
    // Runs the layout alone, so the rest of a frame doesn't blur the comparison between 2000 and
    // 20 items.
    Engine::UiLayout::Run();
  }
}

void BM_ChangeOneTextAmong2000(benchmark::State& s) { ChangeOneText(s, 2000); }
void BM_ChangeOneTextAmong20(benchmark::State& s) { ChangeOneText(s, 20); }

constexpr int kTweens = 10000;

// Shared by the tween benchmark and its bare reference, so both write to the same kind of array
// under the same setup. The values get their full size here, before any setter indexes them.
struct TweenRig {
  TweenRig() {
    Engine::Device d;
    app = std::make_unique<Engine::Application>(d);
    Drask::InstallRuntime(*app);
    values.assign(kTweens, 0.0f);
  }
  std::unique_ptr<Engine::Application> app;
  std::vector<float> values;
};

// The setter keeps a reference to the vector and its own copy of the index, so the vector must
// outlive it.
Engine::Tweener::Setter SetterFor(std::vector<float>& values, int i) {
  return [&values, i](const Engine::Tweener::Values& v) { values[static_cast<size_t>(i)] = v[0]; };
}

void BM_Running10000ValueTweens(benchmark::State& state) {
  TweenRig rig;
  for (int i = 0; i < kTweens; ++i) {
    // Each tween moves one number from 0 to 1 over 1000 time units. At 1/60 a step that takes
    // 60,000 steps, so the tweens are still running while they are measured.
    Engine::Ref<Engine::Tweener> t = Engine::New<Engine::Tweener>(
        1,
        [] {
          return Engine::Tweener::Values{0, 0, 0, 0};
        },
        SetterFor(rig.values, i), Engine::Tweener::Values{1, 0, 0, 0}, 1000.0f);
    t->SetEase(static_cast<int>(Engine::Ease::OutQuad));
    Engine::Tweens::Add(t.Get());
  }
  for (auto _ : state) Engine::Tweens::Step(Engine::UpdateType::Normal, 1.0f / 60, 1.0f / 60);
  benchmark::DoNotOptimize(rig.values.data());
}

// Does by hand what a running tween needs at least: advance the time, ease it and call the setter.
// The duration and step match the tweens', and going from 0 to 1 makes the eased fraction the
// value itself.
void BM_BareLoopOfTheSameEaseAndSetter(benchmark::State& state) {
  TweenRig rig;
  // Declared after the rig, so the setters are destroyed before the values they refer to.
  std::vector<Engine::Tweener::Setter> setters;
  std::vector<float> elapsed(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) setters.push_back(SetterFor(rig.values, i));
  for (auto _ : state) {
    for (int i = 0; i < kTweens; ++i) {
      float& e = elapsed[static_cast<size_t>(i)];
      e += 1.0f / 60;
      const float eased = Engine::Evaluate(Engine::Ease::OutQuad, e / 1000.0f);
      setters[static_cast<size_t>(i)](Engine::Tweener::Values{eased, 0, 0, 0});
    }
  }
  // Makes the written values count as used, so the compiler can't drop the work that produced
  // them.
  benchmark::DoNotOptimize(rig.values.data());
}

BENCHMARK(BM_FrameOf2000UnchangedGraphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeOneTextAmong2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeOneTextAmong20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Running10000ValueTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLoopOfTheSameEaseAndSetter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes first so that setting up the scenes and running the frames logs nothing.
  Engine::Log::SetEnabled(false);
  int status = Bench::RunAndCompare(
      argc, argv,
      {
          {"one text among 2000 / 20", "BM_ChangeOneTextAmong2000", "BM_ChangeOneTextAmong20", 2.0},
          {"10000 tweens / bare loop", "BM_Running10000ValueTweens", "BM_BareLoopOfTheSameEaseAndSetter", 3.0},
      });
  // Not ratios: an unchanged frame builds no mesh and allocates nothing.
  if (gRebuildsPerFrame < 0) return 1;
  Bench::Report("unchanged 2000: meshes a frame", std::to_string(gRebuildsPerFrame), "0", gRebuildsPerFrame == 0);
  // The check uses the exact average, the text a rounded one: 3 allocations in 1000 frames print
  // as 0.0 yet don't pass as zero.
  Bench::Report("unchanged 2000: allocations a frame", Bench::Format("%.1f", gAllocationsPerFrame), "0",
                gAllocationsPerFrame == 0);
  return status;
}
