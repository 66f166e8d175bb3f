// quillmere-pack: builds a project's application for a platform, or
// publishes its content as the patch host's tree.
//
//   quillmere-pack build   PROJECT OUT       [--platform android|ios|windows|macos]
//   quillmere-pack publish PROJECT HOST_ROOT [--platform ...]
//   quillmere-pack script-api OUT.md        the script reference
//
// Exit status: 0 when done, 1 when the project cannot be packed (the message
// names the file), 2 for bad options.

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "apps/pack/packer.h"
#include "engine/reflect/script_api.h"
#include "engine/scene/application.h"
#include "runtime/bootstrap.h"

int main(int argc, char** argv) {
  // Entry times are written in UTC, so the bytes do not depend on the machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  CLI::App cli{"Builds a Quillmere project's application, or publishes its content for the patch host."};
  cli.require_subcommand(1);
  Pack::Options options;
  std::string platform = "android";
  std::string project;
  std::string out;
  for (auto [name, target, about] :
       {std::tuple{"build", "OUT", "the application: a folder, or the archive for android"},
        std::tuple{"publish", "HOST_ROOT", "the root folder of the patch host"}}) {
    CLI::App* sub = cli.add_subcommand(name, about);
    sub->add_option("PROJECT", project, "the project folder")->required();
    sub->add_option(target, out, about)->required();
    sub->add_option("--platform", platform, "android, ios, windows or macos")
        ->check(CLI::IsMember({"android", "ios", "windows", "macos"}));
  }
  std::string apiOut;
  cli.add_subcommand("script-api", "writes the script reference from the class descriptions")
      ->add_option("OUT", apiOut, "the Markdown file")
      ->required();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (cli.got_subcommand("script-api")) {
    Engine::Application app{Engine::Device{}};
    Drask::InstallRuntime(app);
    std::ofstream file(apiOut, std::ios::binary);
    Engine::WriteScriptApi(Engine::Registry::Current(), file);
    if (!file.flush()) {
      std::cerr << "quillmere-pack: cannot write " << apiOut << "\n";
      return 1;
    }
    return 0;
  }
  options.project = project;
  options.out = out;
  options.platform = Pack::ParsePlatform(platform);
  options.progress = [](const std::string& line) { std::cout << line << std::endl; };
  // The runtime's own log lines go to standard error, as the player's do.
  try {
    if (cli.got_subcommand("build"))
      Pack::Build(options);
    else
      Pack::Publish(options);
  } catch (const std::exception& e) {
    std::cerr << "quillmere-pack: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
