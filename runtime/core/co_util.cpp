/*
 * Runs routines under a record that can be stopped, suspended or tied to an owner.
 * `StartCoroutine` puts the caller's routine in a `CoWarp`, hands the loop a `Wrapper` around it,
 * and files the record in `CoMap` under the wrapper's address. The other calls find the record by
 * that handle and only change its flags; the wrapper reads them at its next resumption and then
 * advances, idles or ends.
 */
#include "runtime/core/co_util.h"

#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/scene_object.h"

namespace Drask {

// Shared by all the static calls. The map's counted reference keeps a record alive while it is
// tracked; its key is a bare pointer used for lookup only.
struct CoUtil::State {
  Engine::Handle<CoUtil> instance;
  Engine::Handle<Engine::SceneObject> coObject;
  std::map<Engine::Enumerator*, Engine::Ref<CoWarp>> CoMap;
};

namespace {

// Whether the wait is an IYieldObject that has not finished yet.
bool PendingYieldObject(const Engine::Wait& wait) {
  // Waits of other kinds are the loop's business, so they never hold a routine back here.
  if (wait.kind != Engine::Wait::Kind::Object) return false;
  const Engine::Value& v = wait.object;
  if (v.kind() == Engine::Value::Kind::Object && v.AsObject()) {
    if (auto* y = dynamic_cast<IYieldObject*>(v.AsObject())) return !y->IsDone();
    return false;
  }
  if (v.kind() == Engine::Value::Kind::Table && v.AsTable()->Alive()) {
    std::vector<Engine::Value> results;
    // A script table whose `IsDone` call fails is treated as done, so the routine goes on instead
    // of waiting forever.
    if (!v.AsTable()->Call("IsDone", true, {}, &results)) return false;
    // A call that returns nothing, nil or false means not done yet.
    return results.empty() || !results[0].Truthy();
  }
  return false;
}

// The wrapper the loop runs for each tracked routine: one pass per resumption.
class Wrapper : public Engine::Enumerator {
 public:
  explicit Wrapper(Engine::Ref<CoUtil::CoWarp> warp) : warp_(std::move(warp)) {}
  static void Describe(Engine::Class<Wrapper, Engine::Enumerator>& type) { type.Hidden(); }

  // Returning true without advancing `It` keeps the loop coming back, which is how both a
  // suspended routine and one with a pending yield object are held in place.
  bool MoveNext() override {
    CoUtil::CoWarp& w = *warp_;
    waitOver_ = false;
    if (!w.IsFinished() && w.isRunning()) {
      const Engine::Wait current = w.It->Current();
      // The first pass advances whatever `Current` reports, because the routine has not yet
      // reached a wait of its own.
      if (!PendingYieldObject(current) || !started_) {
        started_ = true;
        if (!w.It->MoveNext()) w.isFinished = true;
      }
    } else if (!w.IsFinished()) {
      // Held: a routine it waited for has ended by now, and handing that
      // routine back to the loop would run it again. Poll once a frame instead.
      waitOver_ = w.It->Current().kind == Engine::Wait::Kind::Nested;
    }
    // Tested again after the step, so a routine that has just ended, or whose owner died during
    // the step, leaves the map in the same pass.
    if (w.IsFinished()) {
      w.Finish();
      return false;
    }
    return true;
  }
  // An empty wait stands in for a nested routine that has already ended; otherwise the loop gets
  // the inner routine's own wait.
  Engine::Wait Current() const override { return waitOver_ ? Engine::Wait{} : warp_->It->Current(); }

 private:
  Engine::Ref<CoUtil::CoWarp> warp_;
  bool started_ = false;
  bool waitOver_ = false;
};

}  // namespace

void CoUtil::CoWarp::Describe(Engine::Class<CoWarp, Engine::Object>& type) {
  type.Name("Drask", "CoUtil.CoWarp");
  type.Property<&CoWarp::IsFinished>("IsFinished");
  type.Property<&CoWarp::isRunning, &CoWarp::SetRunning>("isRunning");
  type.Method<&CoWarp::Finish>("Finish");
  type.Hidden();
}

// An `Owner` handle turns empty when its object is destroyed, which ends the routine. Counted
// owners leave that handle unset, so the flag must be tested first or their routines would end at
// once.
bool CoUtil::CoWarp::IsFinished() const { return isFinished || (!ownerIsCounted && !Owner); }

// Clearing `Co` makes a second call harmless to the map.
void CoUtil::CoWarp::Finish() {
  isFinished = true;
  if (Co) {
    Get().CoMap.erase(Co);
    Co = nullptr;
  }
}

void CoUtil::Describe(Engine::Class<CoUtil, Engine::Component>& type) {
  type.Method<&CoUtil::StartCoroutine>("StartCoroutine")
      .Defaults(static_cast<Engine::Object*>(nullptr), Engine::Delegate<void()>());
  type.Method<&CoUtil::StopCoroutine>("StopCoroutine");
  type.Method<&CoUtil::SuspendCoroutine>("SuspendCoroutine");
  type.Method<&CoUtil::ResumeCoroutine>("ResumeCoroutine");
  type.Method<&CoUtil::HasCoroutine>("HasCoroutine");
  type.Method<&CoUtil::StopAllCoroutines>("StopAllCoroutines");
  type.Method<&CoUtil::DelayCall>("DelayCall");
  type.Field<&CoUtil::coCount>("coCount", Engine::kScripted);
}

CoUtil::State& CoUtil::Get() { return Engine::Statics::Get<State>(); }

CoUtil* CoUtil::Instance() {
  State& s = Get();
  if (!s.instance) {
    Engine::SceneObject* o = Engine::SceneObject::Create("CoUtil");
    Engine::Application::Current().DontDestroyOnLoad(o);
    s.coObject = Engine::Handle<Engine::SceneObject>(o);
    s.instance = Engine::Handle<CoUtil>(o->AddComponent<CoUtil>());
  }
  return s.instance.Get();
}

Engine::Ref<Engine::Enumerator> CoUtil::StartCoroutine(Engine::Ref<Engine::Enumerator> it, Engine::Object* owner,
                                                       Engine::Delegate<void()> errCb) {
  // Called before the null check, so even an empty routine creates the component; it also fills
  // `coObject`, which serves as the default owner below.
  CoUtil* self = Instance();
  State& s = Get();
  if (!it) return nullptr;
  // Only logs: with 201 routines already tracked, the next one is reported and still started.
  if (s.CoMap.size() > 200) Engine::Log::Error("Too Many Coroutine!");
  auto warp = Engine::New<CoWarp>();
  warp->It = std::move(it);
  // An object that handles cannot track is not stored as owner, so its end does not stop the
  // routine.
  if (owner && !owner->IsTracked()) {
    warp->ownerIsCounted = true;
  } else {
    warp->Owner = owner ? Engine::Handle<Engine::Object>(owner) : Engine::Handle<Engine::Object>(s.coObject.Get());
  }
  warp->ErrorCb = std::move(errCb);
  Engine::Ref<Engine::Enumerator> handle =
      Engine::Application::Current().StartRoutine(self, Engine::New<Wrapper>(warp));
  warp->Co = handle.Get();
  if (handle) s.CoMap[handle.Get()] = warp;
  return handle;
}

// The record leaves the map at once, so `HasCoroutine` turns false immediately, while the wrapper
// ends only when the loop next resumes it. Unknown or finished handles are ignored.
void CoUtil::StopCoroutine(const Engine::Ref<Engine::Enumerator>& handle) {
  if (!handle) return;
  State& s = Get();
  auto it = s.CoMap.find(handle.Get());
  if (it == s.CoMap.end()) return;
  it->second->isFinished = true;
  s.CoMap.erase(it);
}

// Takes effect at the next resumption; a step in progress runs on to its next yield.
void CoUtil::SuspendCoroutine(const Engine::Ref<Engine::Enumerator>& handle) {
  auto it = Get().CoMap.find(handle.Get());
  if (it != Get().CoMap.end()) it->second->mIsRunning = false;
}

void CoUtil::ResumeCoroutine(const Engine::Ref<Engine::Enumerator>& handle) {
  auto it = Get().CoMap.find(handle.Get());
  if (it != Get().CoMap.end()) it->second->mIsRunning = true;
}

bool CoUtil::HasCoroutine(const Engine::Ref<Engine::Enumerator>& handle) {
  return handle && Get().CoMap.count(handle.Get()) > 0;
}

// Marks before clearing, since the wrappers hold their own references to the records and would
// otherwise carry on untracked.
void CoUtil::StopAllCoroutines() {
  State& s = Get();
  for (auto& [handle, warp] : s.CoMap) warp->isFinished = true;
  s.CoMap.clear();
}

size_t CoUtil::TrackedCount() { return Get().CoMap.size(); }

namespace {

Engine::Routine DelayRoutine(float delay, Engine::Delegate<void()> action) {
  co_yield Engine::WaitForSeconds(delay);
  if (action) action();
}

}  // namespace

// With no owner given, the delay is bound to the "CoUtil" object and so survives scene loads;
// `StopAllCoroutines` still cancels it, and the action then never runs.
void CoUtil::DelayCall(float delay, Engine::Delegate<void()> action) {
  StartCoroutine(DelayRoutine(delay, std::move(action)).Start(), nullptr, {});
}

void CoUtil::Update() {
  if (Engine::Application::Current().device().IsEditor()) coCount = static_cast<int>(Get().CoMap.size());
}

}  // namespace Drask
