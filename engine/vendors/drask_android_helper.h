#pragma once
// The application's Android plugin class `DraskAndroidHelper`: three static
// methods that read files below `assets/` inside the application's zip
// archive (the packaged streaming-assets folder of an Android build).
//
//   isAssetExists(String path) -> boolean
//   getAssetString(String path) -> String   (null for a missing asset)
//   getAssetBytes(String path) -> byte[]    (null for a missing asset)
//
// `path` is relative to the asset folder, with "/" between folders. An
// archive that cannot be opened reads as one without assets and is logged
// once; an asset whose bytes are damaged throws IOError.

#include <filesystem>
#include <string_view>

namespace Engine::Vendors {

class DraskAndroidHelper {
 public:
  static constexpr std::string_view kClassName = "DraskAndroidHelper";

  // Registers the class in the current Java bridge, reading from the archive
  // at `applicationArchive` (given by the device layer). The archive is
  // opened on first use and kept open; installing again switches archives.
  static void Install(const std::filesystem::path& applicationArchive);
};

}  // namespace Engine::Vendors
