#pragma once
// Plain TCP sockets for scripts, named by integer ids (1 on, never reused; 0
// means failure): listen, connect with a time-out, receive one chunk at a time
// with a time-out, send, close. Every operation returns at once; outcomes come
// later through the script events ON_ACCEPT(listenId, newId),
// ON_CONNECT(id, success) and ON_READ(id, bytes or nil).
//
// Threads: socket completions run on the socket layer's pool threads. They
// touch only their own job and the job list, under its lock, and never a
// context or a script. The frame step of the instance, on the main thread,
// runs the jobs recorded since the last step and expires time-outs; the events
// are raised there only. A job whose handler fails is logged and the other jobs
// still run, each once, also when a handler runs the frame step itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/delegate.h"
#include "runtime/core/singleton.h"

namespace Drask {

enum class ESocketType { TCP = 1, UDP = 2 };

class SocketDriver : public SingletonComponent<SocketDriver> {
 public:
  static void Describe(Engine::Class<SocketDriver, SingletonComponent<SocketDriver>>& type);

  static constexpr int kMinBuffer = 1024;
  static constexpr int kMaxBuffer = 65536;
  static constexpr int kBacklog = 1024;

  using AcceptHandler = Engine::Delegate<void(int, int)>;
  using ConnectHandler = Engine::Delegate<void(int, bool)>;
  using ReadHandler = Engine::Delegate<void(int, std::optional<std::vector<uint8_t>>)>;

  // An IPv4 socket on every local address at `port` (`host` is not used); the
  // listening id, or 0. Throws ArgumentError for a port outside 0 to 65535.
  static int listen(const std::string& host, int port);
  // Starts connecting; the id, or 0. `ti` > 0 abandons the attempt after that
  // many seconds of real time. The host's address is resolved once per text.
  static int connect(const std::string& host, int port, double ti);
  // Starts one receive; false for an unknown id.
  static bool recv(int id, double ti);
  // Starts sending the whole chunk; false for an unknown id or a closed socket.
  static bool send(int id, const std::vector<uint8_t>& chunk);
  // Closes the socket; the id stays known, so pending work is still reported.
  static void closefd(int id);
  // Closes the socket and forgets the id; pending work is dropped.
  static void close(int id);

  static AcceptHandler GetOnAccept();
  static void SetOnAccept(AcceptHandler handler);
  static ConnectHandler GetOnConnect();
  static void SetOnConnect(ConnectHandler handler);
  static ReadHandler GetOnRead();
  static void SetOnRead(ReadHandler handler);

  // The size of the next receive buffer of `id`; 0 for an unknown id.
  static int BufferSize(int id);

  // The frame step: runs the recorded jobs, then expires time-outs. Scripts
  // may call it too.
  void Update() override;
  static void Step();
};

}  // namespace Drask
