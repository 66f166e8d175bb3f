// Script sockets by id (Host.Drask.SocketDriver) and the bare TCP connection
// (Host.Fenwrit.Network.TcpConnection), from Lua through the real binding,
// between script sockets on loopback. Frames are stepped; between frames the
// test waits for the socket layer's pool threads, in loops bounded by frames.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/net/app_net.h"
#include "runtime/network/socket_driver.h"
#include "tests/support/runtime_fixture.h"

namespace {

// A port that was free a moment ago, for listen (scripts cannot ask for one).
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port field stays zero from the initialisation above, so bind makes the kernel choose an
  // unused port, which getsockname then reads back.
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  (void)::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // getsockname reads this as the buffer's capacity and overwrites it with the size written, so it
  // must be set before the call.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  // The kernel stores the port in network byte order; the tests paste it into Lua source as a
  // decimal number, so it has to be in host order.
  return ntohs(address.sin_port);
}

class ScriptSockets : public Tests::RuntimeFixture {
 protected:
  ScriptSockets() {
    Launch("return {}");
    // note counts its arguments with select('#'), so a trailing nil is kept: note("read", 3, nil)
    // logs "read 3 nil". The extra parentheses around select(i, ...) cut its result to one value
    // for tostring.
    Run(R"(
      SD = Host.Drask.SocketDriver
      local _ = SD.Inst   -- the frame step runs once the instance exists
      log = {}
      function note(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end log[#log + 1] = table.concat(t, " ") end
      PORT = )" +
        std::to_string(port_) + R"(
    )");
  }

  // Steps a frame before each check, so even a condition that already holds costs one frame.
  // Passing "false" with a limit of 1 is how the tests step one frame and yield to the pool; the
  // result is then ignored.
  bool FramesUntil(const std::string& condition, int limit = 20000, double dt = 1.0 / 60.0) {
    for (int i = 0; i < limit; ++i) {
      Frames(1, dt);
      if (Run("return " + condition).Truthy()) return true;
      // Pool completions post nothing to the main thread: let them run.
      std::this_thread::yield();
    }
    return false;
  }

  // Members are initialised before the constructor body runs, so the port is already chosen when
  // the body builds the script text.
  int port_ = FreePort();
};

TEST_F(ScriptSockets, ListenConnectSendAndReceiveBetweenTwoScriptSockets) {
  // A receive yields one ON_READ, so the server handler asks again after each piece of data. That
  // renewed receive is what later reports the client's close; the client asks once and hears only
  // PING.
  Run(R"(
    SD.ON_ACCEPT = function(listenId, id) note("accept", listenId, id); server = id; SD.recv(id, 0) end
    SD.ON_CONNECT = function(id, ok) note("connect", id, ok); SD.send(id, "ping"); SD.recv(id, 0) end
    SD.ON_READ = function(id, data)
      note("read", id, data)
      if id == server and data then SD.send(id, data:upper()); SD.recv(id, 0) end
    end
    listenId = SD.listen("ignored", PORT)
    clientId = SD.connect("127.0.0.1", PORT, 5)
  )");
  // Listeners, outgoing and accepted sockets draw ids from one sequence: the listener gets 1, the
  // client 2 and the accepted socket 3, which is why the next connect below gets 4.
  EXPECT_EQ(RunInt("return listenId"), 1);
  EXPECT_EQ(RunInt("return clientId"), 2);
  ASSERT_TRUE(FramesUntil("log[#log] == 'read 2 PING'"));
  // Closing the client ends the server side's receive with nil.
  Run("SD.close(clientId)");
  ASSERT_TRUE(FramesUntil("log[#log] == 'read 3 nil'"));
  EXPECT_FALSE(Run("return SD.recv(clientId, 0)").Truthy());  // the id is gone
  EXPECT_FALSE(Run("return SD.send(clientId, 'x')").Truthy());
  EXPECT_EQ(RunInt("return SD.connect('127.0.0.1', PORT, 0)"), 4);  // ids keep increasing
  // 65536 and -1 lie just outside the port range at either end. They must raise an error, unlike
  // an unknown id, which only gives a false result.
  EXPECT_TRUE(Run("return not pcall(SD.listen, '', 65536)").Truthy());
  EXPECT_TRUE(Run("return not pcall(SD.connect, '127.0.0.1', -1, 0)").Truthy());
}

TEST_F(ScriptSockets, ClosefdKeepsTheIdSoItsPendingReceiveReportsNil) {
  Run(R"(
    SD.ON_ACCEPT = function(_, id) server = id end
    SD.ON_CONNECT = function(id, ok) connected = ok end
    SD.ON_READ = function(id, data) note("read", id, data) end
    SD.listen("", PORT)
    clientId = SD.connect("127.0.0.1", PORT, 0)
  )");
  ASSERT_TRUE(FramesUntil("connected and server ~= nil"));
  // Both calls run in one chunk with no frame between them, so the receive is still pending when
  // the descriptor is closed.
  Run("SD.recv(clientId, 0); SD.closefd(clientId)");
  ASSERT_TRUE(FramesUntil("#log == 1"));
  EXPECT_EQ(RunText("return log[1]"), "read 2 nil");
  // Still known: a later receive fails in the next step, a send at once.
  EXPECT_TRUE(Run("return SD.recv(clientId, 0)").Truthy());
  EXPECT_FALSE(Run("return SD.send(clientId, 'x')").Truthy());
  ASSERT_TRUE(FramesUntil("#log == 2"));
  // close, by contrast, drops what is pending: the server's receive never reports.
  Run("SD.recv(server, 0); SD.close(server)");
  // Nothing is expected to happen, so there is no condition to wait for; 30 frames give an
  // unwanted report time to show up in the log.
  for (int i = 0; i < 30; ++i) FramesUntil("false", 1);
  EXPECT_EQ(RunInt("return #log"), 2);
}

TEST_F(ScriptSockets, AReceiveTimesOutInSteppedRealTime) {
  Run(R"(
    SD.ON_ACCEPT = function(_, id) server = id end
    SD.ON_CONNECT = function(id, ok) connected = ok end
    SD.ON_READ = function(id, data) note("read", id, data) end
    SD.listen("", PORT)
    clientId = SD.connect("127.0.0.1", PORT, 0)
  )");
  ASSERT_TRUE(FramesUntil("connected and server ~= nil"));
  Run("SD.recv(clientId, 2.5)");  // the server stays silent
  Frames(2, 1.0);                 // 2 s of real time: not yet
  // Frames with a zero step let the pool threads run without advancing the timeout, which stays at
  // 2.0 of 2.5 seconds.
  for (int i = 0; i < 20; ++i) FramesUntil("false", 1, 0.0);
  EXPECT_EQ(RunInt("return #log"), 0);
  // The first of these one-second frames brings the total to 3.0 seconds, past the 2.5 limit. A
  // timeout reaches ON_READ as nil, just as a closed connection does.
  ASSERT_TRUE(FramesUntil("#log == 1", 20000, 1.0));
  EXPECT_EQ(RunText("return log[1]"), "read 2 nil");
}

TEST_F(ScriptSockets, ReceiveBuffersGrowAfterAFullReadAndShrinkAfterAShortOne) {
  Run(R"(
    SD.ON_ACCEPT = function(_, id) server = id; SD.send(id, string.rep("z", 1500)) end
    SD.ON_CONNECT = function(id, ok) connected = ok end
    SD.ON_READ = function(id, data) note("read", id, #data) end
    SD.listen("", PORT)
    clientId = SD.connect("127.0.0.1", PORT, 0)
  )");
  ASSERT_TRUE(FramesUntil("connected and server ~= nil"));
  // All the bytes must be waiting before the first receive, or it could return a partial read and
  // the exact sizes below would not hold.
  for (int i = 0; i < 30; ++i) FramesUntil("false", 1);  // the 1,500 bytes have arrived
  const int client = static_cast<int>(RunInt("return clientId"));
  EXPECT_EQ(Drask::SocketDriver::BufferSize(client), 1024);
  Run("SD.recv(clientId, 0)");
  ASSERT_TRUE(FramesUntil("#log == 1"));
  EXPECT_EQ(RunText("return log[1]"), "read 2 1024");
  // The first read filled all 1024 bytes, so the buffer doubled. The remaining 1500 - 1024 = 476
  // bytes fall short of 2048, and the buffer goes back to 1024.
  EXPECT_EQ(Drask::SocketDriver::BufferSize(client), 2048);
  Run("SD.recv(clientId, 0)");
  ASSERT_TRUE(FramesUntil("#log == 2"));
  EXPECT_EQ(RunText("return log[2]"), "read 2 476");
  EXPECT_EQ(Drask::SocketDriver::BufferSize(client), 1024);
}

TEST_F(ScriptSockets, AFailingHandlerIsLoggedAndEveryOtherJobRunsOnce) {
  log_.Expect("SocketDriver job failed: .*boom");
  // calls is raised before the nested Update, so a job that the nested step ran again would be
  // counted as an extra call.
  Run(R"(
    calls = 0
    SD.ON_CONNECT = function(id, ok)
      calls = calls + 1
      SD.Inst:Update()           -- a nested frame step runs only newer jobs
      if calls == 1 then error("boom") end
    end
    SD.listen("", PORT)
    SD.connect("127.0.0.1", PORT, 0)
    SD.connect("127.0.0.1", PORT, 0)
    SD.connect("127.0.0.1", PORT, 0)
  )");
  ASSERT_TRUE(FramesUntil("calls == 3"));
  // Reaching three does not rule out a repeat; the extra frames would expose a fourth call.
  for (int i = 0; i < 30; ++i) FramesUntil("false", 1);
  EXPECT_EQ(RunInt("return calls"), 3);
}

TEST_F(ScriptSockets, TcpConnectionDeliversChunksInOrderAndReportsTheEnd) {
  log_.Expect("^TcpConnection is in use$");
  Run(R"(
    SD.ON_ACCEPT = function(_, id) server = id end
    SD.listen("", PORT)
    tcp = Host.Fenwrit.Network.TcpConnection()
    results, chunks, got = {}, {}, ""
    tcp.ConnectCompleted:Add(function(ok) results[#results + 1] = ok; connectedNow = tcp.Connected end)
    tcp.ReadCompleted:Add(function(bytes) chunks[#chunks + 1] = #bytes; got = got .. bytes end)
    assert(tcp:Connect("127.0.0.1", PORT))
    secondRefused = not tcp:Connect("127.0.0.1", PORT)
    portRefused = not pcall(function() tcp:Connect("127.0.0.1", 65536) end)
  )");
  EXPECT_TRUE(Run("return secondRefused and portRefused").Truthy());
  // The two ends complete independently, so the test waits for both; server is needed for the send
  // below.
  ASSERT_TRUE(FramesUntil("results[1] == true and server ~= nil"));
  Run(R"(
    big = {}
    for i = 1, 20000 do big[i] = string.char(i % 251) end
    big = table.concat(big)
    SD.send(server, big)
  )");
  ASSERT_TRUE(FramesUntil("#got == #big"));
  EXPECT_TRUE(Run("return got == big").Truthy());
  // 20,000 bytes in chunks of at most 8192 need at least three, for example 8192 + 8192 + 3616.
  // The pattern repeats every 251 bytes, which does not divide 8192, so swapped full chunks would
  // also fail the comparison above.
  EXPECT_TRUE(Run("for _, n in ipairs(chunks) do if n > 8192 or n == 0 then return false end end return #chunks >= 3")
                  .Truthy());
  // The server closes: false, never an empty read, and the connection is idle again.
  Run("SD.close(server)");
  // The end arrives through ConnectCompleted, the same event that reported success. connectedNow
  // is read inside that handler, so Connected must already be false when it runs.
  ASSERT_TRUE(FramesUntil("results[2] == false"));
  EXPECT_FALSE(Run("return connectedNow").Truthy());
  EXPECT_TRUE(Run("return tcp:Connect('127.0.0.1', PORT)").Truthy());
  ASSERT_TRUE(FramesUntil("results[3] == true"));
}

TEST_F(ScriptSockets, DisconnectIsImmediateAndTheEndFollows) {
  log_.Expect("^TcpConnection.ReadAsync ");
  Run(R"(
    SD.listen("", PORT)
    tcp = Host.Fenwrit.Network.TcpConnection()
    results = {}
    tcp.ConnectCompleted:Add(function(ok) results[#results + 1] = ok end)
    assert(tcp:Connect("127.0.0.1", PORT))
  )");
  ASSERT_TRUE(FramesUntil("results[1] == true"));
  // Connected and Send are checked in the same chunk as Disconnect, before another frame can run;
  // either one being true fails the test.
  EXPECT_FALSE(Run("tcp:Disconnect() return tcp.Connected or tcp:Send('x')").Truthy());
  ASSERT_TRUE(FramesUntil("results[2] == false"));
  // More frames after the first false would reveal a second report of the same end.
  for (int i = 0; i < 20; ++i) FramesUntil("false", 1);
  EXPECT_EQ(RunInt("return #results"), 2);
}

}  // namespace
