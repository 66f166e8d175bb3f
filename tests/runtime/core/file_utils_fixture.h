#pragma once
// Shared by the file-service tests: a fresh statics store (what an
// Application would own), a temporary folder, and the log lines written
// during the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/statics.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

class FileServicesTest : public ::testing::Test {
 protected:
  FileServicesTest() {
    Engine::Statics::SetCurrent(&statics_);
    previousSink_ = Engine::Log::SetSink([this](Engine::LogLevel level, std::string_view text) {
      lines_.push_back(std::string(Engine::Log::LevelName(level)) + ": " + std::string(text));
    });
  }

 public:
  ~FileServicesTest() override {
    Engine::Log::SetSink(std::move(previousSink_));
    Engine::Statics::SetCurrent(nullptr);
  }

 protected:
  bool Logged(std::string_view needle) const {
    for (const auto& line : lines_) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  Tests::TempFolder temp_;
  std::vector<std::string> lines_;

 private:
  Engine::Statics statics_;
  Engine::Log::Sink previousSink_;
};
