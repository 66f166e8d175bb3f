#pragma once
// The least tooling that makes content for the resource layer, from a project
// folder (docs/packages-and-content.md, "Packing", shows what each writes):
//
//   Build    the application of a platform: the engine's data (scenes and
//            built-in resources), the packaged files (version, stage) and,
//            under "Bundles/<Platform>/", the resource packages, the
//            configuration package, the manifest package, the gzip
//            configuration, "fileVersion" and "version_list". Android gives
//            one zip archive with the packaged files under "assets/"; the
//            other platforms give a folder.
//   Publish  the tree a static web server hands out as the patch host:
//            "quillmere/<stage>/<version>/" with every listed file as its
//            name + "." + its MD5, and the file list.
//
// Package names and prefixes come from the runtime's own code, so they match
// what the player asks for. The same project gives the same bytes. A broken
// asset reference, a script that does not compile, a scene or template that
// the player could not read, a string table that is not one flat object of
// texts, a version file without a version or an unreadable project file fails
// the build with the file's name.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace Engine {
class Registry;
}

namespace Pack {

enum class Platform { Android, IOS, Windows, MacOS };

// A fault of the project; the message names the file.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  std::filesystem::path project;
  std::filesystem::path out;
  Platform platform = Platform::Android;
  // Told of each step ("[3/12] package ..."); may be empty.
  std::function<void(const std::string&)> progress;
  // The game's own native classes, which its scenes and templates may name
  // besides the runtime's; may be empty.
  std::function<void(Engine::Registry&)> registerClasses;
};

// The platform of a command-line word: android, ios, windows, macos.
Platform ParsePlatform(const std::string& word);
// The platform folder name: "Android", "IOS", "Windows", "MacOS".
std::string FolderName(Platform platform);

void Build(const Options& options);
void Publish(const Options& options);

}  // namespace Pack
