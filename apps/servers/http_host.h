#pragma once
// The version gate and the patch host for local play and tests, one small
// HTTP/1.1 server on loopback (connections kept alive between requests):
//
//   POST /vergate/STAGE   the version gate: answers with the newest version
//                         published for STAGE under the root (see Decide)
//   GET  /PATH            the patch host: the file ROOT/PATH as it lies,
//                         which `quillmere-pack publish` writes; a path that
//                         climbs out of the root, or leaves it through a
//                         link, is not found
//
// Threads: sockets complete on the NetContext's pool threads; one lock guards
// the connection list. Start and Stop from one thread.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/base/ref.h"
#include "engine/net/net_context.h"
#include "engine/net/pending_work.h"
#include "engine/net/stream_socket.h"

namespace Quillmere::Servers {

class HttpHost {
 public:
  struct Options {
    std::filesystem::path root;
    std::string address = "127.0.0.1";
    uint16_t port = 0;  // 0 picks a free port
  };

  struct Counters {
    std::atomic<int> requests{0};
    std::atomic<int> connections{0};
    std::atomic<int> gateReplies{0};
  };

  // The gate's reply to a client of `appVersion` on `stage`, as JSON text:
  // code 0 with the newest complete version folder under
  // ROOT/quillmere/STAGE (one holding a Bundles/*/version_list) as
  // "resVersion", or the client's own version when none is published;
  // "hotfixUrl" is `patchBase`. A file ROOT/quillmere/STAGE/app.json with
  // {"updateUrl": U, "minAppVersion": V} asks clients older than V to replace
  // the application. A request body that is not the gate's JSON gets code 1.
  static std::string Decide(const std::filesystem::path& root, const std::string& stage, const std::string& body,
                            const std::string& patchBase);

  HttpHost(Engine::NetContext& net, Options options);
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Listens and starts accepting. Throws IOError.
  void Start();
  void Stop();
  uint16_t Port() const;
  std::string BaseUrl() const;
  const Counters& Stats() const { return counters_; }

  struct Link;

 private:
  void AcceptNext();
  void ReadNext(const std::shared_ptr<Link>& link);
  // Serves every whole request in the link's buffer; false when the link ends.
  bool Serve(const std::shared_ptr<Link>& link);
  void Answer(const std::shared_ptr<Link>& link, int status, const std::string& contentType, const std::string& body,
              bool withBody, bool close);
  std::optional<std::filesystem::path> Resolve(const std::string& target) const;
  void Drop(const std::shared_ptr<Link>& link);

  Engine::NetContext& net_;
  Options options_;
  Engine::Ref<Engine::TcpListener> listener_;
  std::mutex mutex_;
  std::unordered_map<Link*, std::shared_ptr<Link>> links_;
  bool stopped_ = false;
  Counters counters_;
  Engine::PendingWork work_;
};

}  // namespace Quillmere::Servers
