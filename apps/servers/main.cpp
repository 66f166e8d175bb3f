// quillmere-servers: the local stand-ins for the servers that the client
// talks to, on loopback: the game server, and one HTTP server that is both
// the version gate and the patch host. Each server prints one line
// "NAME listening on ADDRESS:PORT" on standard output once it accepts
// connections. Runs until interrupted or until standard input closes when
// --until-stdin-closes is given.

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "apps/servers/game_server.h"
#include "apps/servers/http_host.h"
#include "engine/base/dispatch.h"
#include "engine/base/log.h"
#include "engine/net/net_context.h"

int main(int argc, char** argv) {
  CLI::App app("Local version gate, patch host and game server, on loopback");
  std::string root;
  std::string bind = "127.0.0.1";
  int gamePort = 0;
  int httpPort = 0;
  bool untilStdinCloses = false;
  app.add_option("--root", root, "the host root folder that the servers serve")->required();
  app.add_option("--bind", bind, "the loopback address to listen on");
  app.add_option("--game-port", gamePort, "the game server's port; 0 picks a free one")->check(CLI::Range(0, 65535));
  app.add_option("--http-port", httpPort, "the version gate's and patch host's port; 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--until-stdin-closes", untilStdinCloses, "stop when standard input reaches its end");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int shown = app.exit(e);
    return shown == 0 ? 0 : 2;  // help is not an error; bad options are 2
  }

  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "quillmere-servers: --root %s is not a folder\n", root.c_str());
    return 1;
  }

  // Block the stop signals before any thread starts, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Engine::MainThreadQueue unused;  // the servers complete on pool threads only
  Engine::NetContext net(unused, 2);
  Quillmere::Servers::GameServer game(net, {bind, static_cast<uint16_t>(gamePort), 65536});
  Quillmere::Servers::HttpHost http(net, {root, bind, static_cast<uint16_t>(httpPort)});
  try {
    game.Start();
    http.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere-servers: %s\n", e.what());
    return 1;
  }
  std::fputs(fmt::format("game-server listening on {}:{}\n", bind, game.Port()).c_str(), stdout);
  std::fputs(fmt::format("version-gate listening on {}:{}\n", bind, http.Port()).c_str(), stdout);
  std::fputs(fmt::format("patch-host listening on {}:{}\n", bind, http.Port()).c_str(), stdout);
  std::fflush(stdout);

  if (untilStdinCloses) {
    std::thread([] {
      char buffer[256];
      while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
      }
      ::kill(::getpid(), SIGTERM);
    }).detach();
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  http.Stop();
  game.Stop();
  Engine::Log::Infof("quillmere-servers: stopped after {} sessions, {} resumed, {} refused",
                     game.Stats().sessions.load(), game.Stats().resumed.load(), game.Stats().refused.load());
  return 0;
}
