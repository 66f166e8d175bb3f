#pragma once
// Runs the built quillmere-servers for one test, on loopback, with a fresh
// host root. The ports are read from its "game-server listening on
// ADDRESS:PORT" and "version-gate listening on ADDRESS:PORT" lines. The program ends when the test closes its standard
// input (--until-stdin-closes), and the destructor waits for that.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_folder.h"

extern char** environ;

namespace Tests {

class ServersProcess {
 public:
  // `program` defaults to the build's quillmere-servers.
  explicit ServersProcess(const std::string& program = QM_SERVERS_BIN) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string root = root_.Path().string();
    const char* argv[] = {program.c_str(), "--root", root.c_str(), "--until-stdin-closes", nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    FILE* output = ::fdopen(out[0], "r");
    char line[256];
    while (std::fgets(line, sizeof line, output)) {
      const std::string text = line;
      const std::string marker = "game-server listening on ";
      const std::string gate = "version-gate listening on ";
      if (text.rfind(marker, 0) == 0) port_ = std::stoi(text.substr(text.rfind(':') + 1));
      if (text.rfind(gate, 0) == 0) httpPort_ = std::stoi(text.substr(text.rfind(':') + 1));
      if (port_ != 0 && httpPort_ != 0) break;
    }
    std::fclose(output);
    if (port_ == 0) throw std::runtime_error("quillmere-servers printed no game-server port");
  }
  ~ServersProcess() {
    ::close(stdin_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServersProcess(const ServersProcess&) = delete;
  ServersProcess& operator=(const ServersProcess&) = delete;

  int GamePort() const { return port_; }
  int HttpPort() const { return httpPort_; }
  // The version gate's address for a stage, and the patch host's base.
  std::string GateUrl(const std::string& stage) const { return HttpBase() + "/vergate/" + stage; }
  std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  // The host root that `quillmere-pack publish` writes into.
  const std::filesystem::path& Root() const { return root_.Path(); }

 private:
  TempFolder root_;
  pid_t pid_ = 0;
  int stdin_ = -1;
  int port_ = 0;
  int httpPort_ = 0;
};

}  // namespace Tests
