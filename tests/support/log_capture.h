#pragma once
// Captures the engine log for one test. A warning or error line that the
// test did not announce with `Expect` fails the test when the capture ends.

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace Tests {

class LogCapture {
 public:
  LogCapture() {
    previous_ = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() {
    Engine::Log::SetSink(std::move(previous_));
    std::lock_guard lock(mutex_);
    for (const auto& line : lines_) {
      if (line.level == Engine::LogLevel::Info) continue;
      bool expected = false;
      for (const auto& pattern : expected_)
        if (std::regex_search(line.text, pattern)) expected = true;
      if (!expected) ADD_FAILURE() << "unexpected " << Engine::Log::LevelName(line.level) << " line: " << line.text;
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines matching the pattern may appear (warnings and errors alike).
  void Expect(const std::string& pattern) { expected_.emplace_back(pattern); }

  bool Contains(const std::string& pattern) const {
    std::lock_guard lock(mutex_);
    std::regex re(pattern);
    for (const auto& line : lines_)
      if (std::regex_search(line.text, re)) return true;
    return false;
  }
  int Count(const std::string& pattern) const {
    std::lock_guard lock(mutex_);
    std::regex re(pattern);
    int n = 0;
    for (const auto& line : lines_)
      if (std::regex_search(line.text, re)) ++n;
    return n;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& line : lines_) out.push_back(line.text);
    return out;
  }

 private:
  struct Line {
    Engine::LogLevel level;
    std::string text;
  };
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  std::vector<std::regex> expected_;
  Engine::Log::Sink previous_;
};

}  // namespace Tests
