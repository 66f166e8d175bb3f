// WSConnection from Lua through the real binding, against a small WebSocket
// echo server of this test's own on loopback.

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/app_net.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// Serves one client: echoes each message as a binary one until the client closes.
class EchoServer {
 public:
  EchoServer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] {
      try {
        websocket::stream<asio::ip::tcp::socket> ws(acceptor_.accept());
        ws.accept();
        ws.binary(true);
        for (;;) {
          boost::beast::flat_buffer buffer;
          ws.read(buffer);
          ws.write(buffer.data());
        }
      } catch (const std::exception&) {
        // The client closed, or went away: the server's work is done.
      }
    });
  }
  ~EchoServer() { thread_.join(); }
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  int Port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

class ScriptWebSocket : public Tests::RuntimeFixture {
 protected:
  ScriptWebSocket() { Launch("return {}"); }

  bool FramesUntil(const std::string& condition, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (Run("return " + condition).Truthy()) return true;
      Engine::AppNet::Context().WaitForMainWork(std::chrono::milliseconds(10));
    }
    return false;
  }

  EchoServer server_;
};

TEST_F(ScriptWebSocket, OpensSendsEchoesAndCloses) {
  log_.Expect("^WSConnection is in use$");
  Run(R"(
    url = "ws://127.0.0.1:)" +
      std::to_string(server_.Port()) + R"(/game"
    ws = Host.Fenwrit.Network.WSConnection()
    results, got, order = {}, "", {}
    ws.ConnectCompleted:Add(function(ok) results[#results + 1] = ok end)
    ws.ReadCompleted:Add(function(bytes) got = got .. bytes end)
    ws.WriteCompleted:Add(function() order[#order + 1] = "written" end)
    sendBefore = ws:Send("too early")
    assert(ws:Connect(url, 12345))   -- the port is not used
    inUse = not ws:Connect(url, 0)
  )");
  EXPECT_FALSE(Run("return sendBefore").Truthy());
  EXPECT_TRUE(Run("return inUse").Truthy());
  ASSERT_TRUE(FramesUntil("results[1] == true and ws.Connected"));
  Run(R"(
    message = "\0\1\2 binary \255"
    assert(ws:Send(message))
    order[#order + 1] = "returned"
  )");
  EXPECT_EQ(RunText("return table.concat(order, ',')"), "written,returned");
  ASSERT_TRUE(FramesUntil("got == message"));
  Run("ws:Disconnect()");
  EXPECT_FALSE(Run("return ws.Connected").Truthy());
  ASSERT_TRUE(FramesUntil("results[2] == false"));
}

}  // namespace
