/*
 * Runs the life of a game: it owns the scenes, moves the clocks, and in Frame calls components,
 * routines, delayed calls and destructions in a fixed order. Work is mostly queued and handled at
 * one set point of the frame, with queues swapped or split before user code runs, so that
 * callbacks may add to them freely. Routines live as records that are marked done first and erased
 * later, because other records point at them. Exceptions derived from std::exception that escape a
 * component step, routine or delayed call are logged, and the frame goes on.
 */
#include "engine/scene/application.h"

#include <algorithm>

#include "engine/base/launch.h"
#include "engine/base/log.h"
#include "engine/reflect/registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_loading.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace Engine {

// State of one started or nested routine. Records refer to each other by raw pointer, so they are
// held by unique_ptr to keep their addresses fixed, and links must be cleared before a record is
// erased.
struct Application::RoutineRecord {
  Ref<Enumerator> routine;
  Handle<Component> owner;
  bool owned = false;  // false: runs until it ends or is stopped
  Wait wait;
  // Measured on clock_.time for Seconds and on clock_.realtimeSinceStartup for RealSeconds.
  double resumeAt = 0;
  // The frame in which the routine last yielded; timed and next-frame waits need a later frame
  // than this.
  int64_t yieldFrame = 0;
  RoutineRecord* parent = nullptr;  // waiting on this record, when nested
  RoutineRecord* child = nullptr;
  // A running routine that this one waits for: it keeps its own record and
  // steps, and this one goes on once it has ended.
  RoutineRecord* awaiting = nullptr;
  // Only marks the record; the ordinary pass of RunRoutines erases it.
  bool done = false;
};

namespace {

// How often a chain of nested routines that end at once may hand control
// back within one frame before the waiter is put off to the next frame.
constexpr int kMaxSameFrameResumes = 64;

}  // namespace

// restorer_ takes the previous application and statics before the body replaces them, which is
// what lets applications nest.
Application::Application(Device device) : restorer_{current_, Statics::Current()}, device_(std::move(device)) {
  current_ = this;
  Statics::SetCurrent(&statics_);
  dontDestroy_ = New<Scene>("DontDestroyOnLoad", "");
}

Application::~Application() {
  // Another application may have become current since, and the destroy callbacks below must see
  // this one.
  Statics::SetCurrent(&statics_);
  current_ = this;
  // Everything that still lives is destroyed while the statics stand.
  for (auto& s : std::vector<Ref<Scene>>(scenes_)) UnloadScene(s.Get());
  // UnloadScene refuses this scene, so its objects are destroyed by hand.
  if (dontDestroy_) {
    for (SceneObject* o : dontDestroy_->GetRootGameObjects())
      if (!o->IsDestroyed()) o->DestroyNow();
  }
  for (auto& h : templates_)
    if (SceneObject* o = h.Get()) o->DestroyNow();
  routines_.clear();
  invocations_.clear();
  startQueue_.clear();
  graveyard_.clear();
  for (auto& phase : phases_) phase.Clear();
  dontDestroy_.Reset();
  scenes_.clear();
  // The statics go next (members are destroyed after this body); the restorer,
  // declared first, puts back what was current before this Application.
}

// The previous application may be null, in which case Current() throws again afterwards.
Application::Restorer::~Restorer() {
  Application::current_ = previousApp;
  Statics::SetCurrent(previousStatics);
}

Application& Application::Current() {
  if (!current_) throw MissingObjectError("no Application is running");
  return *current_;
}

void Application::Report(const char* where, const std::exception& e) { Log::Errorf("{}: {}", where, e.what()); }

void Application::RunStartupHooks() {
  if (startupHooksRun_) return;
  // Set before the loop, so a hook that calls back into this method doesn't run the hooks twice.
  startupHooksRun_ = true;
  for (auto& hook : startupHooks_) {
    try {
      hook();
    } catch (const std::exception& e) {
      Report("start-up hook", e);
    }
  }
}

// ---- scenes

std::vector<Scene*> Application::LoadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.Get());
  return out;
}

Scene* Application::CreateScene(const std::string& name, const std::string& path) {
  Ref<Scene> s = New<Scene>(name, path);
  scenes_.push_back(s);
  // The first scene becomes active by itself; later ones leave the active scene alone.
  if (!active_) active_ = s.Get();
  return s.Get();
}

void Application::UnloadScene(Scene* scene) {
  if (!scene || scene == dontDestroy_.Get()) return;
  // Holds the scene through the erase below, which may drop the last other reference while scene
  // is still compared.
  Ref<Scene> keep(scene);
  scene->loaded_ = false;
  for (SceneObject* o : scene->GetRootGameObjects())
    if (!o->IsDestroyed()) o->DestroyNow();
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(), [&](const Ref<Scene>& s) { return s.Get() == scene; }),
                scenes_.end());
  // Falls back to the oldest scene still loaded, or to none.
  if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().Get();
}

// Moves the whole tree, even when given a child, since a scene lists roots only. Templates and
// objects already in the lasting scene are left as they are.
void Application::DontDestroyOnLoad(SceneObject* object) {
  if (!object || object->IsDestroyed()) return;
  Transform* root = object->transform()->root();
  SceneObject* top = root->sceneObject();
  if (top->scene() == dontDestroy_.Get() || top->IsTemplate()) return;
  // Must come before SetSceneRecursive, after which top->scene() would name the new scene and the
  // old one would keep a stale root.
  if (top->scene()) top->scene()->RemoveRoot(top);
  top->SetSceneRecursive(dontDestroy_.Get());
  dontDestroy_->AddRoot(top);
}

// Replaces the loaded scenes with one from a file. The resolver is asked first, then the text is
// tried as a path. An unknown name throws before anything is unloaded, so the current scenes
// survive the failure.
Scene* Application::LoadScene(const std::string& nameOrPath) {
  std::optional<std::filesystem::path> file;
  if (sceneResolver) file = sceneResolver(nameOrPath);
  if (!file && std::filesystem::exists(nameOrPath)) file = std::filesystem::path(nameOrPath);
  if (!file) throw IOError("Scene '" + nameOrPath + "' couldn't be loaded: it is not known to the build");
  for (auto& s : std::vector<Ref<Scene>>(scenes_)) UnloadScene(s.Get());
  // The scene is named after the file without folder or extension: levels/intro.scene becomes
  // "intro".
  Scene* scene = CreateScene(file->stem().string(), file->string());
  active_ = scene;
  SceneLoader::LoadInto(*file, *scene);
  SceneLoading::SceneLoaded().Raise(scene);
  return scene;
}

void Application::AddTemplate(SceneObject* root) { templates_.emplace_back(root); }

// ---- destruction

void Application::Destroy(Object* object, float delay) {
  if (!object || !object->IsTracked() || object->IsDestroyed()) return;
  // Due on game time, so timeScale stretches the delay. At time 10 a delay of 2 is due at 12; zero
  // or a negative delay is due at the next RunDestroys, at the end of the frame.
  destroys_.push_back(PendingDestroy{Handle<Object>(object), clock_.time + (delay > 0 ? delay : 0)});
}

// Picks the destroy path by class: a scene object or a component. Other tracked objects are left
// untouched.
void Application::DestroyImmediate(Object* object) {
  if (!object || !object->IsTracked() || object->IsDestroyed()) return;
  const ClassInfo* t = object->Type();
  if (t && t->DerivesFrom(&TypeOf<SceneObject>())) {
    static_cast<SceneObject*>(object)->DestroyNow();
  } else if (t && t->DerivesFrom(&TypeOf<Component>())) {
    auto* c = static_cast<Component*>(object);
    // A scene object can't exist without its transform, so only destroying the object itself may
    // remove it.
    if (c == c->transform()) {
      Log::Error("Destroying the transform component is not permitted; destroy the scene object instead.");
      return;
    }
    c->DestroyNow();
  }
}

void Application::RunDestroys() {
  if (destroys_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& d : destroys_) (d.due <= clock_.time ? due : later).push_back(d);
  // Stored before the loop, so a Destroy called from a callback is queued for a later frame and
  // not lost.
  destroys_ = std::move(later);
  for (auto& d : due)
    if (Object* o = d.target.Get()) DestroyImmediate(o);
}

// ---- frame steps

void Application::JoinStep(Component* c, int step) {
  // Joins only if the class has this step in its mask and the component isn't in the list yet.
  // stepIndex_ remembers the slot, which lets LeaveStep find it without a search.
  const uint32_t bit = 1u << step;
  if (!(c->Type() && (c->Type()->stepMask & bit)) || c->stepIndex_[step] >= 0) return;
  c->stepIndex_[step] = static_cast<int>(steps_[step].size());
  steps_[step].push_back(c);
}

void Application::LeaveStep(Component* c, int step) {
  const int i = c->stepIndex_[step];
  if (i < 0) return;
  // Leaves a hole instead of erasing, so a pass in progress keeps its position and the other
  // stored indices stay right.
  steps_[step][static_cast<size_t>(i)] = nullptr;
  c->stepIndex_[step] = -1;
  ++stepHoles_[step];
}

// Calls one step on each component in the list: 0 is Update, 1 is LateUpdate, anything else
// FixedUpdate.
void Application::StepList(int step) {
  auto& list = steps_[step];
  ++stepping_[step];
  // Fixed before the loop, so components that join during the pass wait for the next one. Access
  // is by index because joining may reallocate the list.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    try {
      switch (step) {
        case 0:
          c->Update();
          break;
        case 1:
          c->LateUpdate();
          break;
        default:
          c->FixedUpdate();
          break;
      }
    } catch (const std::exception& e) {
      Report(step == 0 ? "Update" : step == 1 ? "LateUpdate" : "FixedUpdate", e);
    }
  }
  // Closes the holes once the outermost pass has ended, since moving entries under a running pass
  // would skip or repeat components. [A, null, C] becomes [A, C], and the index kept in C changes
  // from 2 to 1.
  if (--stepping_[step] == 0 && stepHoles_[step] > 0) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      list[w]->stepIndex_[step] = static_cast<int>(w);
      ++w;
    }
    list.resize(w);
    stepHoles_[step] = 0;
  }
}

void Application::RunStarts() {
  std::vector<Handle<Component>> queue;
  // Components queued while a Start runs go to the emptied queue and start next frame.
  queue.swap(startQueue_);
  for (auto& h : queue) {
    Component* c = h.Get();
    if (!c) continue;
    // Cleared before the active test, so a component that is inactive now can be queued again
    // later.
    c->startQueued_ = false;
    if (!c->active_ || c->started_) continue;
    // Set before the call, so a Start that throws isn't tried again.
    c->started_ = true;
    try {
      c->Start();
    } catch (const std::exception& e) {
      Report("Start", e);
    }
    // Start may have disabled or destroyed the component. Otherwise it joins its steps even after
    // a throw, and as Frame runs starts before Update, it gets its first Update in the same frame.
    if (c->active_ && !c->IsDestroyed())
      for (int s = 0; s < 3; ++s) JoinStep(c, s);
  }
}

// Gathers handles first and calls f afterwards, so a callback may destroy or move objects without
// disturbing the walk; targets that died meanwhile are skipped. Each object's own components come
// before those of its children, and the lasting scene comes last.
void Application::ForEachActiveComponent(uint32_t mask, const std::function<void(Component*)>& f) {
  std::vector<Handle<Component>> targets;
  // A lambda can't name itself, so it is passed in as self to recurse.
  auto walk = [&](auto&& self, SceneObject* o) -> void {
    for (auto& c : o->components_)
      if (c->active_ && c->Type() && (c->Type()->stepMask & mask)) targets.emplace_back(c.Get());
    for (Transform* k : o->transform()->Children()) self(self, k->sceneObject());
  };
  for (Scene* s : LoadedScenes())
    for (SceneObject* o : s->GetRootGameObjects()) walk(walk, o);
  for (SceneObject* o : dontDestroy_->GetRootGameObjects()) walk(walk, o);
  for (auto& h : targets) {
    if (Component* c = h.Get()) {
      try {
        f(c);
      } catch (const std::exception& e) {
        Report("application event", e);
      }
    }
  }
}

void Application::SetFocus(bool focus) {
  ForEachActiveComponent(kStepFocus, [focus](Component* c) { c->OnApplicationFocus(focus); });
}

void Application::SetPause(bool paused) {
  ForEachActiveComponent(kStepPause, [paused](Component* c) { c->OnApplicationPause(paused); });
  // After the components, so what they store on the way out is kept.
  if (paused) SavePreferences();
}

void Application::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Runs before the save, so preferences written in OnApplicationQuit are stored.
  ForEachActiveComponent(kStepQuit, [](Component* c) { c->OnApplicationQuit(); });
  SavePreferences();
}

// ---- player preferences

PreferenceStore& Application::preferences() {
  // Made on first use; without a data path the store is created without one.
  if (!preferences_) {
    preferences_ = device_.persistentDataPath.empty() ? std::make_unique<PreferenceStore>()
                                                      : std::make_unique<PreferenceStore>(device_.persistentDataPath);
  }
  return *preferences_;
}

void Application::OpenURL(const std::string& url) {
  try {
    Launch(device_.linkOpener, url);
  } catch (const std::exception& e) {
    Report("OpenURL", e);
  }
}

void Application::SavePreferences() {
  // No store means no preference was touched, so there is nothing to write.
  if (!preferences_) return;
  try {
    preferences_->Save();
  } catch (const std::exception& e) {
    Report("preferences", e);
  }
}

void Application::Frame(double dt) {
  if (dt < 0) dt = 0;
  Statics::SetCurrent(&statics_);
  current_ = this;
  clock_.frameCount += 1;
  clock_.unscaledDeltaTime = dt;
  clock_.unscaledTime += dt;
  clock_.realtimeSinceStartup += dt;
  // Game time follows timeScale, the unscaled clocks don't: dt 0.02 at scale 0.5 gives a deltaTime
  // of 0.01.
  clock_.deltaTime = dt * clock_.timeScale;

  auto phase = [&](FramePhase p) {
    try {
      Phase(p).Raise();
    } catch (const std::exception& e) {
      Report("frame phase", e);
    }
  };

  phase(FramePhase::Input);
  // Fixed steps catch game time up in steps of fixedDeltaTime.
  clock_.fixedAccumulator += clock_.deltaTime;
  int guard = 0;
  // With 0.05 gathered and steps of 0.02, two steps run and 0.01 is carried over. The 1e-9 makes
  // up for rounding that would leave a full step just short.
  while (clock_.fixedAccumulator + 1e-9 >= clock_.fixedDeltaTime && guard++ < 10) {
    clock_.fixedAccumulator -= clock_.fixedDeltaTime;
    clock_.fixedTime += clock_.fixedDeltaTime;
    StepList(2);
    phase(FramePhase::FixedStep);
    RunRoutines(false, true);
  }
  // After ten steps the rest of the backlog is dropped, so a long stall doesn't make the following
  // frames slower and slower.
  if (guard >= 10) clock_.fixedAccumulator = 0;
  // Moves on only now: the fixed steps above still see last frame's time, everything below sees
  // the new one.
  clock_.time += clock_.deltaTime;

  try {
    mainThread_.RunPending();
  } catch (const std::exception& e) {
    Report("completion", e);
  }
  phase(FramePhase::Completions);
  RunStarts();
  StepList(0);
  RunRoutines(false, false);
  RunInvocations();
  phase(FramePhase::Tweens);
  StepList(1);
  phase(FramePhase::Layout);
  phase(FramePhase::Draw);
  // Serves the routines that wait for the end of the frame, after drawing.
  RunRoutines(true, false);
  phase(FramePhase::EndOfFrame);
  // Near the end, so an object given to Destroy during the frame still takes part in its later
  // steps and in drawing.
  RunDestroys();
  graveyard_.clear();
}

// ---- routines

Ref<Enumerator> Application::StartRoutine(Component* owner, Ref<Enumerator> routine) {
  if (!routine) return nullptr;
  if (owner && (!owner->IsActiveAndEnabled() && !owner->sceneObject()->activeInHierarchy())) {
    Log::Errorf("Coroutine couldn't be started because the game object '{}' is inactive!", owner->name());
    return nullptr;
  }
  auto rec = std::make_unique<RoutineRecord>();
  rec->routine = routine;
  rec->owner = Handle<Component>(owner);
  // An empty handle alone can't tell a routine that never had an owner from one whose owner has
  // died.
  rec->owned = owner != nullptr;
  RoutineRecord* r = rec.get();
  routines_.push_back(std::move(rec));
  // Runs the routine up to its first yield before returning. The caller gets null if it already
  // ended there.
  Resume(*r);
  if (r->done) return nullptr;
  return routine;
}

// Runs a routine to its next yield and records what it waits for, or, once it ends or throws,
// marks it done and continues its parent.
void Application::Resume(RoutineRecord& r) {
  bool more = false;
  try {
    more = r.routine->MoveNext();
  } catch (const std::exception& e) {
    Report("routine", e);
    more = false;
  }
  if (!more) {
    r.done = true;
    // A nested routine hands control back at once: the parent goes on in the same frame.
    if (RoutineRecord* parent = r.parent) {
      r.parent = nullptr;
      parent->child = nullptr;
      parent->wait = Wait{};
      if (!parent->done && !(parent->owned && !parent->owner)) {
        // The counter is the depth of resumes in progress. A parent that keeps yielding routines
        // which end at once would otherwise recurse without limit.
        if (sameFrameResumes_ < kMaxSameFrameResumes) {
          ++sameFrameResumes_;
          Resume(*parent);
          --sameFrameResumes_;
        } else {
          parent->yieldFrame = clock_.frameCount;  // the next frame's pass resumes it
        }
      }
    }
    return;
  }
  r.wait = r.routine->Current();
  r.yieldFrame = clock_.frameCount;
  switch (r.wait.kind) {
    case Wait::Kind::Seconds:
      // Waiting 2 seconds at time 10 sets 12; the routine goes on in the first ordinary pass of a
      // later frame at or after that time.
      r.resumeAt = clock_.time + r.wait.seconds;
      break;
    case Wait::Kind::RealSeconds:
      r.resumeAt = clock_.realtimeSinceStartup + r.wait.seconds;
      break;
    case Wait::Kind::Nested: {
      // A routine that already runs (a handle from a start) is waited for, not run a second time.
      if (RoutineRecord* running = LiveRecordOf(r.wait.nested.Get()); running && running != &r) {
        r.awaiting = running;
        break;
      }
      auto child = std::make_unique<RoutineRecord>();
      child->routine = r.wait.nested;
      // The child shares the owner, so StopRoutines or the owner's death ends the whole chain.
      child->owner = r.owner;
      child->owned = r.owned;
      child->parent = &r;
      RoutineRecord* c = child.get();
      r.child = c;
      routines_.push_back(std::move(child));
      // Must stay the last use of r here. A child that ends at once clears r.child and may already
      // have resumed r to a new wait, which a later write would overwrite.
      Resume(*c);
      break;
    }
    default:
      break;
  }
}

// Called for three kinds of pass: after each fixed step, after Update, and at the end of the
// frame. The flags decide which waits may go on.
void Application::RunRoutines(bool endOfFrame, bool fixed) {
  // Routines started during the pass have already run to their first yield, so they are left for
  // the next pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineRecord& r = *routines_[i];
    if (r.done) continue;
    if (r.owned && !r.owner) {
      r.done = true;
      continue;
    }
    bool ready = false;
    switch (r.wait.kind) {
      case Wait::Kind::NextFrame:
      case Wait::Kind::Object:
        ready = !endOfFrame && !fixed && r.yieldFrame < clock_.frameCount;
        break;
      case Wait::Kind::Seconds:
        ready = !endOfFrame && !fixed && r.yieldFrame < clock_.frameCount && clock_.time >= r.resumeAt;
        break;
      case Wait::Kind::RealSeconds:
        ready = !endOfFrame && !fixed && r.yieldFrame < clock_.frameCount && clock_.realtimeSinceStartup >= r.resumeAt;
        break;
      case Wait::Kind::EndOfFrame:
        ready = endOfFrame;
        break;
      case Wait::Kind::FixedStep:
        ready = fixed;
        break;
      case Wait::Kind::Nested:
        // Covers only waits on a routine that was already running; a parent with its own child is
        // resumed by that child in Resume.
        ready = !endOfFrame && !fixed && r.awaiting && r.awaiting->done;
        break;
    }
    if (ready) {
      // Cleared before resuming, because the routine may set a new one when it yields again.
      r.awaiting = nullptr;
      Resume(r);
    }
  }
  // Drop ended records; a parent never outlives... its child record points at it, so keep order.
  if (!endOfFrame && !fixed) {
    for (auto& r : routines_) {
      // The parent's record is about to be freed, and its child would otherwise keep a dangling
      // pointer to it.
      if (r->done && r->child) r->child->parent = nullptr;
      // The routine waited for ends after its waiter's turn: the waiter goes on next frame.
      if (!r->done && r->awaiting && r->awaiting->done) {
        r->awaiting = nullptr;
        r->wait = Wait{};
        r->yieldFrame = clock_.frameCount;
      }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const std::unique_ptr<RoutineRecord>& r) { return r->done; }),
                    routines_.end());
  }
}

// Marks the record without erasing it, so a routine may be stopped from inside a running pass.
// Both links are cut, so a child that ends later doesn't resume a stopped parent.
void Application::StopRoutine(const Ref<Enumerator>& routine) {
  for (auto& r : routines_) {
    if (r->routine == routine && !r->done) {
      r->done = true;
      if (r->child) r->child->parent = nullptr;
      if (r->parent) r->parent->child = nullptr;
    }
  }
}

void Application::StopRoutines(const Component* owner) {
  // Handles of dead owners give null too, so a null owner would match their records.
  if (!owner) return;
  for (auto& r : routines_) {
    if (r->owned && !r->done && r->owner.Get() == owner) r->done = true;
  }
}

// Finished records may still be in the list until the next cleanup, so done ones are passed over.
Application::RoutineRecord* Application::LiveRecordOf(const Enumerator* routine) const {
  if (!routine) return nullptr;
  for (const auto& r : routines_)
    if (r->routine.Get() == routine && !r->done) return r.get();
  return nullptr;
}

bool Application::IsRunning(const Ref<Enumerator>& routine) const {
  for (const auto& r : routines_)
    if (r->routine == routine && !r->done) return true;
  return false;
}

size_t Application::RoutineCount() const {
  size_t n = 0;
  // Nested routines have records of their own and are counted separately.
  for (const auto& r : routines_)
    if (!r->done) ++n;
  return n;
}

// ---- delayed calls by name

void Application::Invoke(Component* owner, const std::string& method, double delay, bool realTime) {
  if (!owner) return;
  // The due time is kept on the clock chosen here, and RunInvocations must compare against the
  // same one.
  const double now = realTime ? clock_.realtimeSinceStartup : clock_.time;
  invocations_.push_back(Invocation{Handle<Component>(owner), method, now + (delay > 0 ? delay : 0), realTime});
}

void Application::CancelInvokes(const Component* owner) {
  // Also clears calls whose owner is gone, since they could never run.
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                    [&](const Invocation& i) { return i.owner.Get() == owner || !i.owner; }),
                     invocations_.end());
}

void Application::RunInvocations() {
  if (invocations_.empty()) return;
  std::vector<Invocation> due;
  std::vector<Invocation> later;
  for (auto& inv : invocations_) {
    const double now = inv.realTime ? clock_.realtimeSinceStartup : clock_.time;
    (inv.due <= now ? due : later).push_back(inv);
  }
  // Put back before the calls run, so a method that invokes itself again is queued for a later
  // frame instead of looping here.
  invocations_ = std::move(later);
  Registry& reg = Registry::Current();
  for (auto& inv : due) {
    Component* c = inv.owner.Get();
    if (!c) continue;
    // The name is looked up when the call is due, not when it was requested, so a wrong name shows
    // up only now, as a logged error. Only an overload callable without arguments will do.
    const Member* m = reg.FindMember(c->Type(), inv.method);
    const Overload* o = m && m->kind == MemberKind::Method ? ChooseOverload(*m, {}) : nullptr;
    if (!o) {
      Log::Errorf("Trying to Invoke method: {}.{} couldn't be called.", c->Type()->name, inv.method);
      continue;
    }
    // Qualified because plain Frame would mean the member function here.
    Engine::Frame f;
    f.object = c;
    f.overload = o;
    try {
      o->call(f);
    } catch (const std::exception& e) {
      Report("Invoke", e);
    }
  }
}

}  // namespace Engine
