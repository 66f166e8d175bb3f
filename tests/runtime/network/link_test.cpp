// The game-server link end to end below the script binding: Transport,
// TcpConnection and WirrakProtocol against the local game server, on loopback.
// A small native dispatcher stands where NetworkManager hands events to
// scripts (the script side has its own tests).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "apps/servers/game_server.h"
#include "engine/base/dispatch.h"
#include "engine/base/text.h"
#include "engine/net/net_context.h"
#include "engine/reflect/class.h"
#include "runtime/network/transport.h"
#include "runtime/network/wirrak_protocol.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/net_pump.h"
#include "tests/support/scripted_game_server.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The dispatch of NetworkManager over a native function: one transport,
// replaced by Reset, and the last address for Reconnect.
class NetworkManager {
 public:
  using DispatchArg = std::variant<std::monostate, bool, std::span<const uint8_t>>;
  using Dispatch = std::function<void(const DispatchArg&)>;

  explicit NetworkManager(Engine::NetContext& net) : net_(net) { Reset(); }
  ~NetworkManager() {
    if (transport_) transport_->Close();
  }
  void Reset() {
    LuaDispatch = nullptr;
    if (transport_) transport_->Close();
    transport_ = Engine::New<Fenwrit::Network::Transport>(net_);
    transport_->ConnectCompleted.Add([this](bool success) { Call(success); });
    transport_->ReadCompleted.Add(
        [this](const Bytes& data) { Call(std::span<const uint8_t>(data.data(), data.size())); });
    transport_->ReuseFailed.Add([this] { Call(std::monostate{}); });
  }
  bool Connect(const std::string& host, uint16_t port, const std::string& version) {
    host_ = host;
    port_ = port;
    version_ = version;
    return transport_->Connect(host, port, version);
  }
  bool Reconnect() { return !host_.empty() && transport_->Connect(host_, port_, version_); }
  void Disconnect() { transport_->Disconnect(); }
  void Send(const Bytes& data) { transport_->Send(data); }

  Dispatch LuaDispatch;
  Fenwrit::Network::Transport* CurrentTransport() const { return transport_.Get(); }

 private:
  void Call(const DispatchArg& arg) {
    Dispatch dispatch = LuaDispatch;
    if (dispatch) dispatch(arg);
  }
  Engine::NetContext& net_;
  Engine::Ref<Fenwrit::Network::Transport> transport_;
  std::string host_;
  uint16_t port_ = 0;
  std::string version_;
};

Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

Bytes Frame(const std::string& text) { return *Fenwrit::Network::WirrakProtocol::Frame(text); }
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the script would see, in order.
struct Script {
  std::vector<std::string> calls;  // "true", "false", "bytes", "none"
  Bytes received;
  std::function<void(const NetworkManager::DispatchArg&)> also;

  NetworkManager::Dispatch Dispatch() {
    return [this](const NetworkManager::DispatchArg& arg) {
      if (const bool* b = std::get_if<bool>(&arg)) {
        calls.push_back(*b ? "true" : "false");
      } else if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&arg)) {
        if (calls.empty() || calls.back() != "bytes") calls.push_back("bytes");
        EXPECT_LE(bytes->size(), 8192u);
        received.insert(received.end(), bytes->begin(), bytes->end());
      } else {
        calls.push_back("none");
      }
      if (also) also(arg);
    };
  }
  int Count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

class GameLink : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Start();
    manager_ = std::make_unique<NetworkManager>(net_);
    manager_->LuaDispatch = script_.Dispatch();
  }
  void TearDown() override {
    manager_.reset();
    proxy_.reset();
    Tests::Drain(net_);
  }
  bool Pump(const std::function<bool()>& done) { return Tests::PumpUntil(net_, done); }

  Engine::MainThreadQueue queue_;
  Engine::NetContext net_{queue_, 2};
  Engine::MainThreadQueue serverQueue_;
  Engine::NetContext serverNet_{serverQueue_, 1};
  Quillmere::Servers::GameServer server_{serverNet_, {}};
  std::unique_ptr<Tests::CuttingProxy> proxy_;
  std::unique_ptr<NetworkManager> manager_;
  Script script_;
};

TEST_F(GameLink, SendsBeforeTheHandshakeComeBackEchoed) {
  manager_->Send(B("queued before connecting "));
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(B("and before the reply"));
  ASSERT_TRUE(Pump([&] { return script_.received.size() >= 45; }));
  EXPECT_EQ(std::string(script_.received.begin(), script_.received.end()),
            "queued before connecting and before the reply");
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"true", "bytes"}));
  EXPECT_EQ(server_.Stats().sessions, 1);
}

TEST_F(GameLink, LargeEchoArrivesInChunksInOrder) {
  Bytes big(200000);
  std::mt19937 random(7);
  for (uint8_t& b : big) b = static_cast<uint8_t>(random());
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(big);
  ASSERT_TRUE(Pump([&] { return script_.received.size() >= big.size(); }));
  EXPECT_EQ(script_.received, big);
}

TEST_F(GameLink, ReconnectResumesTheSession) {
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(B("one "));
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 4; }));
  manager_->Disconnect();
  ASSERT_TRUE(Pump([&] { return script_.Count("false") == 1; }));
  manager_->Send(B("two"));  // waits for the resumed session
  ASSERT_TRUE(manager_->Reconnect());
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 7; }));
  EXPECT_EQ(std::string(script_.received.begin(), script_.received.end()), "one two");
  EXPECT_EQ(server_.Stats().sessions, 1);
  EXPECT_EQ(server_.Stats().resumed, 1);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"true", "bytes", "false", "true", "bytes"}));
}

TEST_F(GameLink, AConnectThatFailsIsReportedOnce) {
  const uint16_t port = server_.Port();
  server_.Stop();
  Tests::Drain(serverNet_);
  ASSERT_TRUE(manager_->Connect("127.0.0.1", port, "1.0.0"));
  ASSERT_TRUE(Pump([&] { return !script_.calls.empty(); }));
  Tests::Drain(net_);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"false"}));
  EXPECT_FALSE(NetworkManager(net_).Reconnect());  // nothing to reconnect to yet
}

TEST_F(GameLink, ResetFromInsideDispatchSilencesTheOldLink) {
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(B("hello"));
  Script after;
  script_.also = [&](const NetworkManager::DispatchArg& arg) {
    if (std::holds_alternative<std::span<const uint8_t>>(arg)) {
      manager_->Reset();
      EXPECT_FALSE(manager_->LuaDispatch);
      manager_->LuaDispatch = after.Dispatch();
    }
  };
  ASSERT_TRUE(Pump([&] { return !script_.received.empty(); }));
  Tests::Drain(net_, 50);
  EXPECT_TRUE(after.calls.empty());
  // The stored address survives; the session does not.
  ASSERT_TRUE(manager_->Reconnect());
  manager_->Send(B("again"));
  ASSERT_TRUE(Pump([&] { return after.received.size() == 5; }));
  EXPECT_EQ(server_.Stats().sessions, 2);
}

TEST_F(GameLink, AServerThatForgotTheSessionRefusesAndANewOneWorks) {
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(B("x"));
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 1; }));
  // Another server on a new port knows nothing of the session.
  Quillmere::Servers::GameServer other(serverNet_, {});
  other.Start();
  manager_->Disconnect();
  ASSERT_TRUE(Pump([&] { return script_.Count("false") == 1; }));
  ASSERT_TRUE(manager_->Connect("127.0.0.1", other.Port(), "1.0.0"));
  script_.also = [&](const NetworkManager::DispatchArg& arg) {
    if (std::holds_alternative<std::monostate>(arg)) {
      manager_->Disconnect();
      EXPECT_TRUE(manager_->Reconnect());
      manager_->Send(B("fresh"));
    }
  };
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 6; }));
  EXPECT_EQ(script_.Count("none"), 1);
  EXPECT_EQ(std::string(script_.received.begin() + 1, script_.received.end()), "fresh");
  EXPECT_EQ(other.Stats().refused, 1);
  EXPECT_EQ(other.Stats().sessions, 1);
  other.Stop();
}

// A server refuses the resumption and, on the same socket, offers a new
// session that nobody asked for. The refusal ends that connection: the offer
// is never taken, nothing more is written there, what was queued for the
// refused session is dropped, and the script's next Connect, made at once
// without a Disconnect, starts a new session.
TEST_F(GameLink, ARefusalEndsItsConnectionAndTheNextConnectStartsAfresh) {
  const Bytes refusal = Frame("0\n404");
  const Bytes offer = Frame("42\nCXFKS2Yy340=");
  struct Case {
    const char* name;
    bool oneWrite;             // refusal and offer arrive in one read
    bool connectFromDispatch;  // the script connects from inside LuaDispatch()
  };
  for (const Case& c :
       {Case{"one write, connect inside", true, true}, Case{"two writes, connect after", false, false}}) {
    SCOPED_TRACE(c.name);
    manager_->Reset();
    script_ = {};
    manager_->LuaDispatch = script_.Dispatch();
    const int sessionsBefore = server_.Stats().sessions;
    Tests::ScriptedGameServer refusing(net_, [&](const std::string&) {
      return c.oneWrite ? std::vector<Bytes>{Join(refusal, offer)} : std::vector<Bytes>{refusal, offer};
    });
    ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
    manager_->Send(B("first"));
    ASSERT_TRUE(Pump([&] { return script_.received.size() == 5; }));
    manager_->Disconnect();
    ASSERT_TRUE(Pump([&] { return script_.Count("false") == 1; }));
    manager_->Send(B("stale"));  // queued for the session that is about to be refused
    bool connected = false;
    script_.also = [&](const NetworkManager::DispatchArg& arg) {
      if (!std::holds_alternative<std::monostate>(arg) || !c.connectFromDispatch) return;
      connected = manager_->Connect("127.0.0.1", server_.Port(), "1.0.0");
      manager_->Send(B("fresh"));
    };
    ASSERT_TRUE(manager_->Connect("127.0.0.1", refusing.Port(), "1.0.0"));
    ASSERT_TRUE(Pump([&] { return script_.Count("none") == 1; }));
    if (!c.connectFromDispatch) {
      connected = manager_->Connect("127.0.0.1", server_.Port(), "1.0.0");
      manager_->Send(B("fresh"));
    }
    EXPECT_TRUE(connected);
    ASSERT_TRUE(Pump([&] { return script_.received.size() >= 10; }));
    ASSERT_TRUE(Pump([&] { return !refusing.Connections().empty() && refusing.Connections()[0].ended; }));
    Tests::Drain(net_);
    EXPECT_EQ(std::string(script_.received.begin(), script_.received.end()), "firstfresh");
    EXPECT_EQ(script_.calls, (std::vector<std::string>{"true", "bytes", "false", "true", "none", "true", "bytes"}));
    EXPECT_EQ(server_.Stats().sessions, sessionsBefore + 2);  // the next connect asked for a new session
    const std::vector<Tests::ScriptedGameServer::Connection> seen = refusing.Connections();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Engine::Split(seen[0].request, '\n').size(), 4u);  // it was asked to resume
    EXPECT_TRUE(seen[0].after.empty()) << seen[0].after.size() << " bytes went out on the refused connection";
    script_.also = nullptr;
  }
}

// Reconnect, let the connect complete, and Disconnect before the frame has run
// its completion: the attempt failed, and the session waits for the next
// Reconnect with its unacknowledged bytes.
TEST_F(GameLink, ASuccessThatArrivesAfterDisconnectIsAFailureAndTheSessionStays) {
  ASSERT_TRUE(manager_->Connect("127.0.0.1", server_.Port(), "1.0.0"));
  manager_->Send(B("one"));
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 3; }));
  manager_->Disconnect();
  ASSERT_TRUE(Pump([&] { return script_.Count("false") == 1; }));
  Tests::Drain(net_);
  manager_->Send(B("two"));
  net_.WaitForMainWork(std::chrono::milliseconds(0));
  ASSERT_TRUE(manager_->Reconnect());
  bool completed = false;
  for (int i = 0; i < 2000 && !completed; ++i) completed = net_.WaitForMainWork(std::chrono::milliseconds(5));
  ASSERT_TRUE(completed);
  manager_->Disconnect();
  ASSERT_TRUE(Pump([&] { return script_.Count("false") == 2; }));
  Tests::Drain(net_);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"true", "bytes", "false", "false"}));
  ASSERT_TRUE(manager_->Reconnect());
  ASSERT_TRUE(Pump([&] { return script_.received.size() == 6; }));
  EXPECT_EQ(std::string(script_.received.begin(), script_.received.end()), "onetwo");
  EXPECT_EQ(server_.Stats().sessions, 1);
  EXPECT_EQ(server_.Stats().resumed, 1);
}

// Cut 1,000 times at seeded places, a third of them inside a handshake;
// reconnecting from inside LuaDispatch each time. Now and then the proxy turns
// to the other server, which knows nothing of the session and refuses it, and
// the connection made right after such a refusal is often cut inside its own
// handshake. Now and then a reconnect whose connect has completed is raced by
// a Disconnect before the completion runs: that attempt has failed, and the
// session waits for the next one. Within each session both directions arrive
// whole, once and in order; every refusal is followed by a new session.
TEST_F(GameLink, ResumesAfterAThousandCutsWithoutLosingBytes) {
  Quillmere::Servers::GameServer other(serverNet_, {});
  other.Start();
  const uint16_t ports[2] = {server_.Port(), other.Port()};
  std::atomic<bool> cutInsideNextHandshake{false};
  std::mt19937 random(20240611);  // the proxy's plan, on its threads
  proxy_ = std::make_unique<Tests::CuttingProxy>(serverNet_, ports[0], [&]() -> std::optional<size_t> {
    if (cutInsideNextHandshake.exchange(false)) return std::uniform_int_distribution<size_t>(0, 70)(random);
    std::uniform_int_distribution<int> kind(0, 2);
    if (kind(random) == 0) return std::uniform_int_distribution<size_t>(0, 70)(random);
    return std::uniform_int_distribution<size_t>(71, 6000)(random);
  });
  std::mt19937 choices(4711);  // the script's, on the main thread
  const auto oneIn = [&](int n) { return std::uniform_int_distribution<int>(1, n)(choices) == 1; };
  Bytes sent;
  int losses = 0, refusals = 0, races = 0, target = 0;
  bool raced = false;
  const auto receivedIsPrefixOfSent = [&] {
    return script_.received.size() <= sent.size() &&
           std::equal(script_.received.begin(), script_.received.end(), sent.begin());
  };
  script_.also = [&](const NetworkManager::DispatchArg& arg) {
    if (std::holds_alternative<std::monostate>(arg)) {
      ++refusals;
      // The refused session is gone with what it had on its way.
      EXPECT_TRUE(receivedIsPrefixOfSent()) << "refusal " << refusals;
      sent.clear();
      script_.received.clear();
      cutInsideNextHandshake = oneIn(2);
      EXPECT_TRUE(manager_->Reconnect());  // no Disconnect first: the refusal ended the connection
      return;
    }
    const bool* up = std::get_if<bool>(&arg);
    if (!up) return;
    if (*up) {
      EXPECT_FALSE(raced) << "a connect raced by Disconnect was reported as standing";
      return;
    }
    raced = false;
    ++losses;
    if (oneIn(40)) proxy_->SetTarget(ports[target ^= 1]);
    const bool race = oneIn(25);
    if (race) net_.WaitForMainWork(std::chrono::milliseconds(0));  // what was posted before is seen
    EXPECT_TRUE(manager_->Reconnect());
    if (race) {
      // Let the connect complete on its thread, then disconnect before the
      // frame runs its completion.
      for (int i = 0; i < 400 && !net_.WaitForMainWork(std::chrono::milliseconds(5)); ++i) {
      }
      manager_->Disconnect();
      raced = true;
      ++races;
    }
  };
  std::mt19937 data(99);
  ASSERT_TRUE(manager_->Connect("127.0.0.1", proxy_->Port(), "1.0.0"));
  const auto sendSome = [&] {
    if (!receivedIsPrefixOfSent() || sent.size() - script_.received.size() > 16384) return;
    const size_t n = std::uniform_int_distribution<size_t>(1, 3000)(data);
    Bytes chunk(n);
    for (uint8_t& b : chunk) b = static_cast<uint8_t>(data());
    sent.insert(sent.end(), chunk.begin(), chunk.end());
    manager_->Send(chunk);
  };
  ASSERT_TRUE(Tests::PumpUntil(
      net_,
      [&] {
        sendSome();
        return proxy_->Cuts() >= 1000;
      },
      2000000, std::chrono::milliseconds(2)));
  proxy_->SetPlan(nullptr);
  ASSERT_TRUE(Pump([&] { return !raced && script_.received.size() >= sent.size(); }))
      << script_.received.size() << " of " << sent.size();
  EXPECT_EQ(script_.received.size(), sent.size());
  EXPECT_TRUE(script_.received == sent);
  EXPECT_EQ(script_.Count("none"), refusals);
  EXPECT_GE(losses, 1000);
  EXPECT_GE(refusals, 10);
  EXPECT_GE(races, 10);
  EXPECT_GE(server_.Stats().resumed + other.Stats().resumed, 500);
  EXPECT_GE(server_.Stats().sessions + other.Stats().sessions, 1 + refusals);
  script_.also = nullptr;
  manager_.reset();
  proxy_.reset();
  Tests::Drain(net_);
  other.Stop();
}

TEST_F(GameLink, AGapBeyondTheRingIsToldAndANewSessionWorks) {
  proxy_ = std::make_unique<Tests::CuttingProxy>(serverNet_, server_.Port(), nullptr);
  proxy_->SetSwallowAfter(100);  // the server hears the handshake and little else
  ASSERT_TRUE(manager_->Connect("127.0.0.1", proxy_->Port(), "1.0.0"));
  ASSERT_TRUE(Pump([&] { return server_.Stats().sessions == 1 && script_.Count("true") == 1; }));
  Bytes big(70000, 0x5A);
  manager_->Send(big);
  ASSERT_TRUE(Pump([&] { return manager_->CurrentTransport()->Protocol()->Handshaked(); }));
  Tests::Drain(net_);
  proxy_->SetSwallowAfter(std::nullopt);
  script_.also = [&](const NetworkManager::DispatchArg& arg) {
    if (const bool* up = std::get_if<bool>(&arg); up && !*up) manager_->Reconnect();
    if (std::holds_alternative<std::monostate>(arg)) {
      manager_->Disconnect();
      manager_->Reconnect();
      manager_->Send(B("after"));
    }
  };
  manager_->Disconnect();
  const auto endsWithAfter = [&] {
    const std::string text(script_.received.begin(), script_.received.end());
    return text.size() >= 5 && text.compare(text.size() - 5, 5, "after") == 0;
  };
  ASSERT_TRUE(Pump(endsWithAfter));
  EXPECT_EQ(script_.Count("none"), 1);
  EXPECT_EQ(server_.Stats().sessions, 2);
}

}  // namespace
