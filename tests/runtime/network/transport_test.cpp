// Transport over a connection that the test drives by hand: when bytes leave,
// how writes merge, and that a closed transport raises nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/class.h"
#include "runtime/network/no_reuse_protocol.h"
#include "runtime/network/transport.h"
#include "runtime/network/wirrak_protocol.h"

namespace {

using Fenwrit::Network::IConnection;
using Fenwrit::Network::NoReuseProtocol;
using Fenwrit::Network::Transport;
using Fenwrit::Network::WirrakProtocol;
using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

// Records every write; the test raises the connection's events.
class FakeConnection : public IConnection {
 public:
  static void Describe(Engine::Class<FakeConnection, IConnection>&) {}
  bool Connected() const override { return connected; }
  // Only records the port and reports that the attempt began: `connected` stays false until the
  // test calls Open, so a test can act between the two.
  bool Connect(const std::string&, int port) override {
    ports.push_back(port);
    return true;
  }
  void Disconnect() override { connected = false; }
  // A write that is accepted does not raise WriteCompleted by itself. It therefore stays in flight
  // until the test raises that event.
  bool Send(const std::vector<uint8_t>& data) override {
    if (!connected) return false;
    writes.push_back(data);
    return true;
  }
  void Open() {
    // The flag is set before the event because handlers may write while it is being raised, and
    // Send would refuse them.
    connected = true;
    ConnectCompleted.Raise(true);
  }

  bool connected = false;
  std::vector<Bytes> writes;
  std::vector<int> ports;
};

struct Link {
  Engine::Ref<FakeConnection> connection = Engine::New<FakeConnection>();
  Engine::Ref<NoReuseProtocol> protocol = Engine::New<NoReuseProtocol>();
  Engine::Ref<Transport> transport = Engine::New<Transport>(connection, protocol);
  std::vector<std::string> events;
  // Both handlers store `this`, so a Link has to stay where it was built. Connect results and
  // received bytes share one list, which also shows their order.
  Link() {
    transport->ConnectCompleted.Add([this](bool ok) { events.push_back(ok ? "up" : "down"); });
    transport->ReadCompleted.Add([this](const Bytes& b) { events.push_back(std::string(b.begin(), b.end())); });
  }
};

TEST(Transport, BytesSentBeforeTheHandshakeLeaveAsOneWriteAfterIt) {
  Link link;
  link.transport->Send(B("ab"));
  link.transport->Send(B("cd"));
  EXPECT_TRUE(link.connection->writes.empty());
  link.connection->Open();
  ASSERT_EQ(link.connection->writes.size(), 1u);
  EXPECT_EQ(link.connection->writes[0], B("abcd"));
  EXPECT_EQ(link.events, std::vector<std::string>{"up"});
}

TEST(Transport, SendsWhileAWriteIsInFlightMergeIntoTheNextWrite) {
  Link link;
  link.connection->Open();
  link.transport->Send(B("1"));
  link.transport->Send(B("2"));
  link.transport->Send(B("3"));
  link.transport->Send(B("4"));
  ASSERT_EQ(link.connection->writes.size(), 1u);
  // "1" left alone because nothing was in flight. "2", "3" and "4" were held back until this
  // completion, which releases them as one write.
  link.connection->WriteCompleted.Raise();
  ASSERT_EQ(link.connection->writes.size(), 2u);
  EXPECT_EQ(link.connection->writes[1], B("234"));
  // A loss clears the write in flight; what is sent meanwhile waits for the next connection.
  link.connection->connected = false;
  // WriteCompleted was not raised for "234", so that write still counts as in flight here. If the
  // loss did not clear it, "5" would go on waiting after the next Open. The third write is exactly
  // "5", so "234" is not sent again.
  link.connection->ConnectCompleted.Raise(false);
  link.transport->Send(B("5"));
  link.connection->Open();
  ASSERT_EQ(link.connection->writes.size(), 3u);
  EXPECT_EQ(link.connection->writes[2], B("5"));
}

TEST(Transport, PortsReachTheConnectionUnchangedAndOutOfRangeIsRefused) {
  Link link;
  // 1 and 65535 are the ends of the accepted range; one above it throws instead of returning
  // false.
  for (int port : {1, 8080, 65535}) EXPECT_TRUE(link.transport->Connect("host", port, "v"));
  EXPECT_EQ(link.connection->ports, (std::vector<int>{1, 8080, 65535}));
  EXPECT_THROW(link.transport->Connect("host", 65536, "v"), Engine::ArgumentError);
}

TEST(Transport, AClosedTransportRaisesNothing) {
  Link link;
  link.connection->Open();
  link.transport->Close();
  // Raised on the connection itself, as events that arrive after Close would be. The single "up"
  // dates from before it.
  link.connection->ReadCompleted.Raise(B("late"));
  link.connection->ConnectCompleted.Raise(false);
  EXPECT_EQ(link.events, std::vector<std::string>{"up"});
  EXPECT_FALSE(link.transport->Connect("host", 1, "v"));
  link.transport->Send(B("x"));  // ignored, not a crash
}

TEST(Transport, TheHandshakeRequestLeavesBeforeTheConnectIsReported) {
  auto connection = Engine::New<FakeConnection>();
  // The protocol writes its request straight to the connection, past the transport's queue. The
  // lambda holds its own reference to that connection.
  auto protocol = Engine::New<WirrakProtocol>(64, [connection](const Bytes& b) { return connection->Send(b); });
  auto transport = Engine::New<Transport>(connection, protocol);
  size_t writesWhenReported = 0;
  transport->ConnectCompleted.Add([&](bool) { writesWhenReported = connection->writes.size(); });
  transport->Send(B("queued"));
  // No server answers here, so the handshake stays unfinished and "queued" is held back, although
  // the connect is reported.
  connection->Open();
  EXPECT_EQ(writesWhenReported, 1u);  // the new-session request, and not the queued bytes
  EXPECT_EQ(connection->writes.size(), 1u);
  EXPECT_FALSE(protocol->Handshaked());
}

}  // namespace
