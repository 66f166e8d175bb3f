/*
 * Runs script-visible TCP sockets by turning pool-thread completions into jobs that the main
 * thread replays. Each operation looks up or creates a context by id in the shared DriverState and
 * starts socket work whose completion puts a job in the locked JobList. Step swaps that list out,
 * invokes the jobs, which update contexts and raise the script handlers, and then closes sockets
 * whose deadlines have passed. Contexts and handlers have no lock of their own, so they must be
 * touched from the main thread only.
 */
#include "runtime/network/socket_driver.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/net/app_net.h"
#include "engine/net/host_resolver.h"
#include "engine/net/stream_socket.h"
#include "engine/reflect/class.h"
#include "engine/scene/application.h"

namespace Drask {

namespace {

// Stands for no deadline: Step tests expiry < now, which the largest double does not satisfy.
constexpr double kNever = std::numeric_limits<double>::max();

struct SocketContext {
  int id = 0;
  ESocketType type = ESocketType::TCP;
  Engine::Ref<Engine::StreamSocket> fd;       // a connection; none once closed
  Engine::Ref<Engine::TcpListener> listener;  // or a listening socket
  double expiryConn = kNever;
  double expiryRead = kNever;
  int bufferSize = SocketDriver::kMinBuffer;

  // Can be called repeatedly, since the references are cleared after closing. The context itself,
  // with its id and deadlines, is left in place.
  void CloseFd() {
    if (fd) fd->Close();
    if (listener) listener->Close();
    fd = nullptr;
    listener = nullptr;
  }
};

struct DriverState;

// A completion's record, run once on the main thread by the frame step.
struct SocketJob {
  // Jobs are destroyed through base pointers, so the destructor has to be virtual for the buffers
  // and socket references in derived jobs to be released.
  virtual ~SocketJob() = default;
  virtual void invoke(DriverState& state) = 0;
};

// What completions on pool threads share with the main thread: only this list.
struct JobList {
  std::mutex LOCK;
  std::vector<std::unique_ptr<SocketJob>> FRONT;

  // Called from pool threads, and from the main thread when recv finds a closed socket. The lock
  // covers just the append.
  void put(std::unique_ptr<SocketJob> job) {
    std::lock_guard lock(LOCK);
    FRONT.push_back(std::move(job));
  }
};

struct DriverState {
  // The socket layer first, so its slot outlives this one (see AppNet).
  Engine::NetContext& net = Engine::AppNet::Context();
  // Completions hold their own shared_ptr to the list, so one that arrives after this state is
  // destroyed still has a live list to write to.
  std::shared_ptr<JobList> jobs = std::make_shared<JobList>();
  int CTX_ID = 0;
  std::map<int, SocketContext> CTX_MAP;
  // Only successful lookups are stored, and no entry is removed, so a host text keeps its first
  // address for the life of this state.
  std::map<std::string, Engine::IpAddress> DNS_CACHE;
  SocketDriver::AcceptHandler ON_ACCEPT;
  SocketDriver::ConnectHandler ON_CONNECT;
  SocketDriver::ReadHandler ON_READ;

  DriverState() = default;
  DriverState(const DriverState&) = delete;
  DriverState& operator=(const DriverState&) = delete;
  ~DriverState() {
    for (auto& [id, ctx] : CTX_MAP) ctx.CloseFd();
  }

  SocketContext& Create(ESocketType type) {
    // Incremented before use, so the first id is 1 and 0 stays free to mean failure.
    SocketContext& ctx = CTX_MAP[++CTX_ID];
    ctx.id = CTX_ID;
    ctx.type = type;
    return ctx;
  }
  SocketContext* Find(int id) {
    auto it = CTX_MAP.find(id);
    return it == CTX_MAP.end() ? nullptr : &it->second;
  }
};

// One state serves all the static functions, so they need no component instance.
DriverState& Driver() { return Engine::Statics::Get<DriverState>(); }

double Now() { return Engine::Application::Current().clock().realtimeSinceStartup; }

void CheckPort(int port) {
  if (port < 0 || port > 65535) throw Engine::ArgumentError("port " + std::to_string(port) + " is out of range");
}

struct JobAccept : SocketJob {
  int listenid = 0;
  Engine::Ref<Engine::TcpListener> listenfd;
  Engine::Ref<Engine::StreamSocket> clientfd;

  void invoke(DriverState& state) override {
    SocketContext* listening = state.Find(listenid);
    // The second test covers closefd, which keeps the id but clears the listener; the first covers
    // close, which removes the id.
    if (!listening || !listening->listener) {
      // Accepted for a listener that is gone: neither reported nor kept.
      if (clientfd) clientfd->Close();
      return;
    }
    // A failed accept carries no client and raises no event.
    if (!clientfd) return;
    SocketContext& ctx = state.Create(ESocketType::TCP);
    ctx.fd = clientfd;
    const int id = ctx.id;
    if (state.ON_ACCEPT) state.ON_ACCEPT(listenid, id);
  }
};

struct JobConnect : SocketJob {
  int id = 0;
  Engine::Ref<Engine::StreamSocket> fd;
  bool succeed = false;

  void invoke(DriverState& state) override {
    SocketContext* ctx = state.Find(id);
    // After close the id is gone and the result is dropped; after closefd the context remains and
    // the handler is still told.
    if (!ctx) return;
    // Step runs jobs before it checks deadlines, so an attempt whose completion is already
    // recorded is not expired in the same step.
    ctx->expiryConn = kNever;
    if (state.ON_CONNECT) state.ON_CONNECT(id, succeed);
  }
};

struct JobRead : SocketJob {
  int id = 0;
  Engine::Ref<Engine::StreamSocket> fd;
  std::optional<std::vector<uint8_t>> buffer;
  int bufferSize = 0;
  int readSize = 0;

  void invoke(DriverState& state) override {
    SocketContext* ctx = state.Find(id);
    if (!ctx) return;
    // The deadline and buffer size are settled before the handler runs, because the handler may
    // call recv again for this id. Clearing the deadline afterwards would wipe out the new one.
    ctx->expiryRead = kNever;
    // The buffer adapts to traffic. A read that fills 1024 bytes makes the next buffer 2048; a
    // following read of 300 bytes halves it to 1024 again. A failed read has readSize 0 and so
    // also shrinks it, within kMinBuffer and kMaxBuffer.
    if (readSize == bufferSize)
      ctx->bufferSize = std::min(readSize * 2, SocketDriver::kMaxBuffer);
    else
      ctx->bufferSize = std::max(ctx->bufferSize / 2, SocketDriver::kMinBuffer);
    if (state.ON_READ) state.ON_READ(id, std::move(buffer));
  }
};

// Pool thread: records this accept, then starts the next one on the same listener.
void StartAccept(const std::shared_ptr<JobList>& jobs, const Engine::Ref<Engine::TcpListener>& listener, int listenid) {
  listener->Accept(Engine::CompletionThread::Pool,
                   [jobs, listener, listenid](const Engine::NetResult& r, Engine::Ref<Engine::StreamSocket> accepted) {
                     auto job = std::make_unique<JobAccept>();
                     job->listenid = listenid;
                     job->listenfd = listener;
                     if (r.Ok()) {
                       job->clientfd = std::move(accepted);
                       try {
                         StartAccept(jobs, listener, listenid);
                       } catch (const std::exception&) {
                         job->clientfd = nullptr;
                       }
                     }
                     jobs->put(std::move(job));
                   });
}

}  // namespace

// BufferSize and Step are not exposed by name; scripts reach the frame step through Update.
void SocketDriver::Describe(Engine::Class<SocketDriver, SingletonComponent<SocketDriver>>& type) {
  type.Property<&SocketDriver::Inst>("Inst");
  type.Method<&SocketDriver::listen>("listen");
  type.Method<&SocketDriver::connect>("connect");
  type.Method<&SocketDriver::recv>("recv");
  type.Method<&SocketDriver::send>("send");
  type.Method<&SocketDriver::closefd>("closefd");
  type.Method<&SocketDriver::close>("close");
  type.Property<&SocketDriver::GetOnAccept, &SocketDriver::SetOnAccept>("ON_ACCEPT");
  type.Property<&SocketDriver::GetOnConnect, &SocketDriver::SetOnConnect>("ON_CONNECT");
  type.Property<&SocketDriver::GetOnRead, &SocketDriver::SetOnRead>("ON_READ");
  type.Method<&SocketDriver::Update>("Update");
}

int SocketDriver::listen(const std::string&, int port) {
  CheckPort(port);
  DriverState& state = Driver();
  Engine::Ref<Engine::TcpListener> listener = Engine::MakeRef<Engine::TcpListener>(state.net);
  try {
    listener->Listen("0.0.0.0", static_cast<uint16_t>(port), kBacklog);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("SocketDriver.listen ") + e.what());
    listener->Close();
    return 0;
  }
  // The context is created only once the port is bound, so a failed bind uses up no id.
  SocketContext& ctx = state.Create(ESocketType::TCP);
  ctx.listener = listener;
  const int id = ctx.id;
  try {
    StartAccept(state.jobs, listener, id);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("SocketDriver.listen ") + e.what());
    // The context already exists here, so close both shuts the listener and forgets the id. That
    // number is not handed out again.
    close(id);
    return 0;
  }
  return id;
}

int SocketDriver::connect(const std::string& host, int port, double ti) {
  CheckPort(port);
  DriverState& state = Driver();
  auto cached = state.DNS_CACHE.find(host);
  if (cached == state.DNS_CACHE.end()) {
    std::vector<Engine::IpAddress> all;
    try {
      all = Engine::ResolveHost(host);
    } catch (const std::exception& e) {
      Engine::Log::Warning(std::string("SocketDriver.connect ") + e.what());
      return 0;
    }
    if (all.empty()) return 0;
    // Only the first address is kept. A failed or empty lookup has returned above without being
    // stored, so a later call tries again.
    cached = state.DNS_CACHE.emplace(host, all.front()).first;
  }
  const Engine::IpAddress address = cached->second;
  Engine::Ref<Engine::StreamSocket> fd =
      Engine::MakeRef<Engine::StreamSocket>(state.net, Engine::CompletionThread::Pool);
  try {
    fd->Open(address, {});
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("SocketDriver.connect ") + e.what());
    return 0;
  }
  SocketContext& ctx = state.Create(ESocketType::TCP);
  ctx.fd = fd;
  // Set before the connect starts. With ti 5 at time 12 the deadline is 17; zero or a negative
  // value leaves kNever.
  if (ti > 0) ctx.expiryConn = Now() + ti;
  // The job is move-only, and the shared box around it makes the lambda copyable. The completion
  // moves the job out, so it may run only once.
  auto job = std::make_shared<std::unique_ptr<JobConnect>>(std::make_unique<JobConnect>());
  (*job)->id = ctx.id;
  (*job)->fd = fd;
  std::shared_ptr<JobList> jobs = state.jobs;
  // Captures the job list and not the DriverState, since this runs on a pool thread and contexts
  // belong to the main thread.
  fd->Connect(address, static_cast<uint16_t>(port), [jobs, job](const Engine::NetResult& r) {
    (*job)->succeed = r.Ok();
    jobs->put(std::move(*job));
  });
  return ctx.id;
}

bool SocketDriver::recv(int id, double ti) {
  DriverState& state = Driver();
  SocketContext* ctx = state.Find(id);
  if (!ctx) return false;
  auto job = std::make_unique<JobRead>();
  job->id = id;
  job->fd = ctx->fd;
  // The size is remembered in the job so that invoke can tell whether this read filled its buffer.
  job->bufferSize = ctx->bufferSize;
  if (!ctx->fd || !ctx->fd->IsOpen()) {
    // Nothing to read from: reported as a failed receive in the next step.
    state.jobs->put(std::move(job));
    return true;
  }
  if (ti > 0) ctx->expiryRead = Now() + ti;
  auto pending = std::make_shared<std::unique_ptr<JobRead>>(std::move(job));
  std::shared_ptr<JobList> jobs = state.jobs;
  ctx->fd->Read(static_cast<size_t>(ctx->bufferSize), 1,
                [jobs, pending](const Engine::NetResult&, std::vector<std::vector<uint8_t>>&& chunks) {
                  JobRead& read = **pending;
                  // Without data, buffer stays empty and readSize 0, which ON_READ reports as nil.
                  // The result's status is not passed on.
                  if (!chunks.empty() && !chunks.front().empty()) {
                    read.readSize = static_cast<int>(chunks.front().size());
                    read.buffer = std::move(chunks.front());
                  }
                  jobs->put(std::move(*pending));
                });
  return true;
}

bool SocketDriver::send(int id, const std::vector<uint8_t>& chunk) {
  SocketContext* ctx = Driver().Find(id);
  if (!ctx || !ctx->fd || !ctx->fd->IsOpen()) return false;
  // The completion reports nothing: a failed send shows as a failed receive.
  ctx->fd->Write(chunk, [](const Engine::NetResult&) {});
  return true;
}

void SocketDriver::closefd(int id) {
  if (SocketContext* ctx = Driver().Find(id)) ctx->CloseFd();
}

void SocketDriver::close(int id) {
  DriverState& state = Driver();
  auto it = state.CTX_MAP.find(id);
  if (it == state.CTX_MAP.end()) return;
  // Closed explicitly before the erase, because erasing the context merely drops its references
  // while a pending completion may hold others.
  it->second.CloseFd();
  state.CTX_MAP.erase(it);
}

SocketDriver::AcceptHandler SocketDriver::GetOnAccept() { return Driver().ON_ACCEPT; }
// Handlers are looked up when a job is invoked, so a replacement also receives outcomes recorded
// before it was set.
void SocketDriver::SetOnAccept(AcceptHandler handler) { Driver().ON_ACCEPT = std::move(handler); }
SocketDriver::ConnectHandler SocketDriver::GetOnConnect() { return Driver().ON_CONNECT; }
void SocketDriver::SetOnConnect(ConnectHandler handler) { Driver().ON_CONNECT = std::move(handler); }
SocketDriver::ReadHandler SocketDriver::GetOnRead() { return Driver().ON_READ; }
void SocketDriver::SetOnRead(ReadHandler handler) { Driver().ON_READ = std::move(handler); }

int SocketDriver::BufferSize(int id) {
  SocketContext* ctx = Driver().Find(id);
  return ctx ? ctx->bufferSize : 0;
}

void SocketDriver::Update() { Step(); }

void SocketDriver::Step() {
  DriverState& state = Driver();
  // Jobs recorded while these run, by completions or by a nested step, wait
  // for the next step; each job runs once.
  std::vector<std::unique_ptr<SocketJob>> BACK;
  {
    std::lock_guard lock(state.jobs->LOCK);
    // Swapping lets handlers run without the lock. A handler may call recv on a closed socket,
    // which puts a job and would otherwise lock the same non-recursive mutex twice.
    BACK.swap(state.jobs->FRONT);
  }
  for (std::unique_ptr<SocketJob>& job : BACK) {
    try {
      job->invoke(state);
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("SocketDriver job failed: ") + e.what());
    }
  }
  // Releases the jobs' socket references before the time-outs are handled.
  BACK.clear();
  const double now = Now();
  // No handler runs inside this loop, and completions touch only the job list, so the map cannot
  // change while it is being walked.
  for (auto& [id, ctx] : state.CTX_MAP) {
    if (ctx.expiryConn < now) {
      ctx.expiryConn = kNever;
      ctx.CloseFd();
    }
    if (ctx.expiryRead < now) {
      ctx.expiryRead = kNever;
      // A read time-out closes the whole socket, sending included. The id stays known, so the
      // pending read is still reported, in a later step.
      ctx.CloseFd();
    }
  }
}

}  // namespace Drask
