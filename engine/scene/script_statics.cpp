/*
 * Gives scripts the frame clock and the application's device facts as static members. The getters
 * keep nothing themselves: each call asks `Application::Current()` afresh, so a value is as
 * current as the clock or device it comes from. The two `Describe` functions bind these getters to
 * script names, and the clock's only writable entry is `timeScale`.
 */
#include "engine/scene/script_statics.h"

#include "engine/scene/application.h"

namespace Engine {
namespace {

Clock& C() { return Application::Current().clock(); }

void Quit() { Application::Current().Quit(); }
// Scripts get the enum as a plain integer, so its numeric values are part of what they see.
int Platform() { return static_cast<int>(Application::Current().device().platform); }
bool IsEditor() { return Application::Current().device().IsEditor(); }
std::string PersistentDataPath() { return Application::Current().device().persistentDataPath; }
std::string StreamingAssetsPath() { return Application::Current().device().streamingAssetsPath; }
std::string DataPath() { return Application::Current().device().dataPath; }
std::string Version() { return Application::Current().device().version; }
int Language() { return static_cast<int>(Application::Current().device().language); }

}  // namespace

double Time::time() { return C().time; }
double Time::deltaTime() { return C().deltaTime; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return C().realtimeSinceStartup; }
double Time::fixedDeltaTime() { return C().fixedDeltaTime; }
double Time::timeScale() { return C().timeScale; }
// The write goes through the application rather than straight into the clock, unlike the reads.
void Time::SetTimeScale(double scale) { Application::Current().SetTimeScale(scale); }
int64_t Time::frameCount() { return C().frameCount; }

void Time::Describe(Class<Time>& type) {
  type.Property<&Time::time>("time");
  type.Property<&Time::deltaTime>("deltaTime");
  type.Property<&Time::unscaledTime>("unscaledTime");
  type.Property<&Time::unscaledDeltaTime>("unscaledDeltaTime");
  type.Property<&Time::realtimeSinceStartup>("realtimeSinceStartup");
  type.Property<&Time::fixedDeltaTime>("fixedDeltaTime");
  type.Property<&Time::timeScale, &Time::SetTimeScale>("timeScale");
  type.Property<&Time::frameCount>("frameCount");
}

// Free functions stand in for members here, and the script name may differ from the function's, as
// with `systemLanguage`.
void Describer<Application>::Describe(Class<Application>& type) {
  type.Method<&Quit>("Quit");
  type.Property<&Platform>("platform");
  type.Property<&IsEditor>("isEditor");
  type.Property<&PersistentDataPath>("persistentDataPath");
  type.Property<&StreamingAssetsPath>("streamingAssetsPath");
  type.Property<&DataPath>("dataPath");
  type.Property<&Version>("version");
  type.Property<&Language>("systemLanguage");
}

}  // namespace Engine
