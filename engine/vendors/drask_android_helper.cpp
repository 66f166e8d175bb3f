/*
 * Answers three static Java calls from one zip archive that the registered closures share. Each
 * call takes its path argument, locks the archive, opens it if this is the first use, and looks
 * the entry up by name. Reading then unpacks the whole entry into memory. Every libzip call on the
 * shared handle, apart from the final discard, runs under the same mutex.
 */
#include "engine/vendors/drask_android_helper.h"

#include <zip.h>

#include <memory>
#include <mutex>
#include <optional>

#include "engine/base/log.h"
#include "engine/vendors/java_bridge.h"

namespace Engine::Vendors {
namespace {

constexpr std::string_view kAssetFolder = "assets/";

// The application archive, opened on first use. Calls may come from any
// thread; one lock serialises them, as libzip wants.
class ApplicationArchive {
 public:
  explicit ApplicationArchive(std::filesystem::path path) : path_(std::move(path)) {}
  ~ApplicationArchive() {
    // Discarding closes the handle without writing anything back, which suits an archive opened
    // read-only.
    if (archive_) zip_discard(archive_);
  }
  ApplicationArchive(const ApplicationArchive&) = delete;
  ApplicationArchive& operator=(const ApplicationArchive&) = delete;

  bool Exists(std::string_view asset) {
    std::lock_guard lock(mutex_);
    return Locate(asset).has_value();
  }

  // None for a missing asset.
  std::optional<std::string> Read(std::string_view asset) {
    std::lock_guard lock(mutex_);
    const std::optional<zip_uint64_t> index = Locate(asset);
    if (!index) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t* file = zip_fopen_index(archive_, *index, 0);
    if (!file || zip_stat_index(archive_, *index, 0, &stat) != 0) {
      if (file) zip_fclose(file);
      throw IOError("DraskAndroidHelper: cannot read asset " + std::string(asset) + ": " + zip_strerror(archive_));
    }
    std::string bytes;
    // The recorded size only saves reallocations. The loop below decides the real length, so an
    // entry without a recorded size reads just as well.
    if (stat.valid & ZIP_STAT_SIZE) bytes.reserve(stat.size);
    char buffer[64 * 1024];
    while (true) {
      const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        // The message belongs to the open file, so it is copied before the file is closed.
        const std::string error = zip_error_strerror(zip_file_get_error(file));
        zip_fclose(file);
        throw IOError("DraskAndroidHelper: cannot read asset " + std::string(asset) + ": " + error);
      }
      bytes.append(buffer, static_cast<size_t>(n));
    }
    zip_fclose(file);
    return bytes;
  }

 private:
  // Callers hold the mutex, because this may open the archive and set its state. Asset "ui/a.png"
  // is looked up as "assets/ui/a.png".
  std::optional<zip_uint64_t> Locate(std::string_view asset) {
    // A folder entry ends in "/" and is no asset, as on the device.
    if (!Open() || asset.empty() || asset.back() == '/') return std::nullopt;
    const std::string name = std::string(kAssetFolder) + std::string(asset);
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) return std::nullopt;
    return static_cast<zip_uint64_t>(index);
  }

  // Runs under the caller's lock. A first failure sets failed_, so later calls return at once
  // without another attempt or another log line.
  bool Open() {
    if (archive_) return true;
    if (failed_) return false;
    int code = 0;
    archive_ = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
      failed_ = true;
      zip_error_t error;
      // zip_open hands back only a number here. The temporary error object turns it into text,
      // which must be used before zip_error_fini releases it.
      zip_error_init_with_code(&error, code);
      Log::Errorf("DraskAndroidHelper: cannot open the application archive {}: {}", path_.string(),
                  zip_error_strerror(&error));
      zip_error_fini(&error);
    }
    return archive_ != nullptr;
  }

  std::filesystem::path path_;
  std::mutex mutex_;
  zip_t* archive_ = nullptr;
  bool failed_ = false;
};

}  // namespace

void DraskAndroidHelper::Install(const std::filesystem::path& applicationArchive) {
  // The three closures share ownership, so the archive lives until the last of them is replaced or
  // destroyed. A second Install replaces all three and so lets the earlier archive go.
  auto archive = std::make_shared<ApplicationArchive>(applicationArchive);
  JavaClass& type = JavaBridge::Register(kClassName);
  type.Static("isAssetExists", [archive](const JavaArgs& args) -> JavaValue {
    return archive->Exists(JavaArg<std::string>(args, 0, "DraskAndroidHelper.isAssetExists"));
  });
  type.Static("getAssetString", [archive](const JavaArgs& args) -> JavaValue {
    std::optional<std::string> bytes =
        archive->Read(JavaArg<std::string>(args, 0, "DraskAndroidHelper.getAssetString"));
    if (!bytes) return {};
    return std::move(*bytes);
  });
  type.Static("getAssetBytes", [archive](const JavaArgs& args) -> JavaValue {
    std::optional<std::string> bytes = archive->Read(JavaArg<std::string>(args, 0, "DraskAndroidHelper.getAssetBytes"));
    if (!bytes) return {};
    // The wrapper selects the byte[] alternative of JavaValue; a bare std::string, as returned
    // above, would reach the caller as a String.
    return JavaBytes{std::move(*bytes)};
  });
}

}  // namespace Engine::Vendors
