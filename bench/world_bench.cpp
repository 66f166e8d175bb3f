// The movers' frame: 10,000 moving `MoveAgent`s against a bare loop doing
// the same arithmetic over plain structs, with the allocations a frame makes;
// and a soak of an after-image trail over 10,000 frames, whose live objects
// and held bytes must end where they stood after its first second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_ratios.h"
#include "bench/counted_new.h"
#include "engine/base/log.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderers.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"
#include "runtime/bootstrap.h"
#include "runtime/world/effects.h"
#include "runtime/world/movers.h"

namespace {

constexpr int kAgents = 10000;
constexpr double kFrame = 1.0 / 60;

std::unique_ptr<Engine::Application> MakeApp() {
  Engine::Device d;
  d.platform = Engine::RuntimePlatform::WindowsEditor;
  auto app = std::make_unique<Engine::Application>(d);
  Drask::InstallRuntime(*app);
  return app;
}

// Far targets, so that no agent arrives while it is measured.
Engine::Vector3 TargetOf(int i) { return {1e6f + static_cast<float>(i), 0, 1e6f}; }

void BM_MoveAgentFrame(benchmark::State& state) {
  auto app = MakeApp();
  for (int i = 0; i < kAgents; ++i) {
    auto* agent = Engine::SceneObject::Create("Unit")->AddComponent<MoveAgent>();
    const Engine::Vector3 t = TargetOf(i);
    agent->MoveTo(t.x, t.y, t.z, 3, false, 0.5f, nullptr, false);
  }
  app->Frame(kFrame);
  int64_t news = 0;
  for (auto _ : state) {
    const int64_t before = Bench::gNews.load();
    app->Frame(kFrame);
    news += Bench::gNews.load() - before;
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(news) / static_cast<double>(state.iterations()));
}

// The same work without the engine: the range test, the normalised step and the write.
void BM_BareMoveLoop(benchmark::State& state) {
  struct Agent {
    Engine::Vector3 position{0, 0, 0};
    Engine::Vector3 target;
    float speed = 3, range = 0.5f;
  };
  std::vector<Agent> agents(kAgents);
  for (int i = 0; i < kAgents; ++i) agents[static_cast<size_t>(i)].target = TargetOf(i);
  const float dt = static_cast<float>(kFrame);
  for (auto _ : state) {
    for (Agent& a : agents) {
      const double dx = static_cast<double>(a.position.x) - a.target.x;
      const double dz = static_cast<double>(a.position.z) - a.target.z;
      if (static_cast<float>(dx * dx + dz * dz) <= a.range * a.range) continue;
      const Engine::Vector3 way = a.target - a.position;
      const float l = glm::length(way);
      a.position += (l > 1e-5f ? way / l : Engine::Vector3(0, 0, 0)) * (a.speed * dt);
    }
    benchmark::DoNotOptimize(agents.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MoveAgentFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareMoveLoop)->Unit(benchmark::kMicrosecond);

// A skinned model running in a circle with an after-image trail.
struct Soak {
  int64_t objects;
  int64_t bytes;
};

Soak GhostTrail(Engine::Application& app, Engine::SceneObject& model, int from, int frames) {
  for (int i = from; i < from + frames; ++i) {
    const float a = static_cast<float>(i) * 0.05f;
    model.transform()->SetPosition({std::cos(a) * 5, 0, std::sin(a) * 5});
    app.Frame(kFrame);
  }
  return {static_cast<int64_t>(Engine::ObjectTable::Current().LiveCount()), Bench::gHeldBytes.load()};
}

void SoakGhostTrail() {
  auto app = MakeApp();
  Engine::SceneObject* model = Engine::SceneObject::Create("Hero");
  Engine::SceneObject* skin = Engine::SceneObject::Create("Skin");
  skin->transform()->SetParent(model->transform(), false);
  auto* renderer = skin->AddComponent<Engine::SkinnedMeshRenderer>();
  Engine::Ref<Engine::Mesh> mesh = Engine::Mesh::Make();
  std::vector<Engine::Vector3> grid;  // 64 vertices to bake
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) grid.emplace_back(static_cast<float>(x), static_cast<float>(y), 0);
  mesh->SetPositions(grid);
  renderer->SetSharedMesh(mesh.Get());
  renderer->SetSharedMaterial(Engine::Material::Make("Hero").Get());
  auto* ghost = model->AddComponent<GhostShadow>();
  ghost->duration = 0.5f;

  constexpr int kWarm = 60, kFrames = 10000;
  const Soak warm = GhostTrail(*app, *model, 0, kWarm);
  const Soak end = GhostTrail(*app, *model, kWarm, kFrames);
  const double bytesRatio = static_cast<double>(end.bytes) / static_cast<double>(warm.bytes);
  // The trail holds the same number of copies at any moment; a leak of one
  // copy a bake would add 1,600 objects over the run.
  std::printf("ghost trail over %d frames: live objects %lld -> %lld, held bytes %lld -> %lld\n", kFrames,
              static_cast<long long>(warm.objects), static_cast<long long>(end.objects),
              static_cast<long long>(warm.bytes), static_cast<long long>(end.bytes));
  Bench::Report("ghost trail: objects after 10k frames", std::to_string(end.objects - warm.objects), "<= +10",
                end.objects <= warm.objects + 10);
  Bench::Report("ghost trail: held bytes 10k frames", Bench::Format("%.3f", bytesRatio), "<= 1.02", bytesRatio <= 1.02);
}

}  // namespace

int main(int argc, char** argv) {
  Engine::Log::SetEnabled(false);
  const int status =
      Bench::RunAndCompare(argc, argv, {{"10k movers frame/bare loop", "BM_MoveAgentFrame", "BM_BareMoveLoop", 5.0}});
  SoakGhostTrail();
  return status;
}
