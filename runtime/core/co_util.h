#pragma once
// Tracked routines for code without a component of its own (the update
// flow, web requests, delayed calls, scripts). Every routine is bound to an
// owner and ends when it finishes, is stopped, or its owner is destroyed; it
// can be suspended and resumed, and all can be stopped at once. A routine may
// wait on an `IYieldObject` until it reports done, polled once a frame.
//
// The routines run on the one `CoUtil` component, on an object "CoUtil" that
// survives scene loads and is made on first use.

#include <map>

#include "engine/reflect/class.h"
#include "engine/scene/component.h"

namespace Drask {

// Anything a tracked routine can wait on. Scripts implement it with a table
// that has an `IsDone` function.
class IYieldObject {
 public:
  virtual ~IYieldObject() = default;
  virtual bool IsDone() = 0;
};

class CoUtil : public Engine::Component {
 public:
  // The record of one tracked routine.
  class CoWarp : public Engine::Object {
   public:
    static void Describe(Engine::Class<CoWarp, Engine::Object>& type);
    bool IsFinished() const;
    bool isRunning() const { return mIsRunning; }
    void SetRunning(bool running) { mIsRunning = running; }
    void Finish();

    Engine::Ref<Engine::Enumerator> It;
    Engine::Handle<Engine::Object> Owner;
    bool ownerIsCounted = false;       // a counted owner never dies while held
    Engine::Delegate<void()> ErrorCb;  // kept and never called
    // The loop's handle of the wrapper routine: an identity, not an owner, or
    // the wrapper (which holds this record) would never be freed.
    Engine::Enumerator* Co = nullptr;
    bool isFinished = false;
    bool mIsRunning = true;
  };

  static void Describe(Engine::Class<CoUtil, Engine::Component>& type);

  static Engine::Ref<Engine::Enumerator> StartCoroutine(Engine::Ref<Engine::Enumerator> it, Engine::Object* owner,
                                                        Engine::Delegate<void()> errCb);
  static void StopCoroutine(const Engine::Ref<Engine::Enumerator>& handle);
  static void SuspendCoroutine(const Engine::Ref<Engine::Enumerator>& handle);
  static void ResumeCoroutine(const Engine::Ref<Engine::Enumerator>& handle);
  static bool HasCoroutine(const Engine::Ref<Engine::Enumerator>& handle);
  static void StopAllCoroutines();
  static void DelayCall(float delay, Engine::Delegate<void()> action);
  static size_t TrackedCount();

  int coCount = 0;  // the number of tracked routines, mirrored each frame in the editor

 protected:
  void Update() override;

 private:
  struct State;
  static State& Get();
  static CoUtil* Instance();
};

}  // namespace Drask
