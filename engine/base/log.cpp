/*
 * Sends each log line to one installed sink, or to standard error when there is none. The atomic
 * switch is tested before the mutex, which guards the sink and keeps lines whole.
 */
#include "engine/base/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Engine {
namespace {

std::atomic<bool> gEnabled{true};
std::mutex gSinkMutex;
Log::Sink gSink;

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (!gEnabled.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(gSinkMutex);
  if (gSink) {
    // The sink runs with the mutex held, so it must not log or call SetSink itself.
    gSink(level, text);
    return;
  }
  std::string line = fmt::format("[{}] {}\n", LevelName(level), text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void Log::SetEnabled(bool enabled) { gEnabled.store(enabled); }
bool Log::Enabled() { return gEnabled.load(); }

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(gSinkMutex);
  Sink old = std::move(gSink);
  gSink = std::move(sink);
  return old;
}

}  // namespace Engine
