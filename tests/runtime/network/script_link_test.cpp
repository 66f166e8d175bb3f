// The game-server link as scripts use it: Host.Fenwrit.NetworkManager from
// Lua, through the real binding, against the quillmere-servers game server on
// loopback. Frames are stepped; between frames the test waits for the socket
// layer to post work, in loops bounded by a frame count.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "engine/base/dispatch.h"
#include "engine/net/app_net.h"
#include "engine/net/net_context.h"
#include "runtime/network/wirrak_protocol.h"
#include "tests/support/cutting_proxy.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/scripted_game_server.h"
#include "tests/support/servers_process.h"

namespace {

class ScriptLink : public Tests::RuntimeFixture {
 protected:
  ScriptLink() {
    Launch("return {}");
    Run(R"(
      events, received = {}, ""
      link = Host.Fenwrit.NetworkManager.Inst
      function record(arg)
        if arg == nil then events[#events + 1] = "none"
        elseif type(arg) == "boolean" then events[#events + 1] = tostring(arg)
        else received = received .. arg end
        if also then also(arg) end
      end
      link.LuaDispatch = record
      function count(what) local n = 0 for _, e in ipairs(events) do if e == what then n = n + 1 end end return n end
    )");
  }

  // Steps frames until the Lua condition holds; false after `limit` frames.
  bool FramesUntil(const std::string& condition, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (Run("return " + condition).Truthy()) return true;
      Engine::AppNet::Context().WaitForMainWork(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Steps frames for a while, letting late completions land.
  void Settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      Engine::AppNet::Context().WaitForMainWork(std::chrono::milliseconds(2));
    }
  }
  std::string Port() const { return std::to_string(servers_.GamePort()); }

  Tests::ServersProcess servers_;
};

TEST_F(ScriptLink, EchoesBinaryBytesThroughLuaDispatch) {
  Run(R"(
    sent = {}
    for i = 0, 255 do sent[#sent + 1] = string.char(i) end
    sent = string.rep(table.concat(sent), 100)   -- 25,600 bytes, every byte value
    assert(link:Connect("127.0.0.1", )" +
      Port() + R"(, "1.0.0"))
    link:Send(sent)   -- before the connection stands: waits for the handshake
  )");
  ASSERT_TRUE(FramesUntil("#received == #sent"));
  EXPECT_TRUE(Run("return received == sent").Truthy());
  EXPECT_EQ(RunText("return table.concat(events, ',')"), "true");
}

TEST_F(ScriptLink, BadArgumentsAreScriptErrors) {
  EXPECT_FALSE(Run("return link:Reconnect()").Truthy());  // nothing to reconnect to yet
  EXPECT_TRUE(Run(R"(return not pcall(function() link:Connect("127.0.0.1", 70000, "1") end))").Truthy());
  EXPECT_TRUE(Run(R"(return not pcall(function() link:Connect("127.0.0.1", -1, "1") end))").Truthy());
}

TEST_F(ScriptLink, ALostLinkResumesOnReconnectWithoutLosingBytes) {
  // A proxy in front of the server cuts each of the first connections after a
  // seeded number of bytes; the script reconnects from inside LuaDispatch.
  Engine::MainThreadQueue proxyQueue;
  Engine::NetContext proxyNet(proxyQueue, 1);
  std::mt19937 random(515);
  int cuts = 0;
  Tests::CuttingProxy proxy(proxyNet, static_cast<uint16_t>(servers_.GamePort()), [&]() -> std::optional<size_t> {
    if (cuts++ >= 8) return std::nullopt;
    return std::uniform_int_distribution<size_t>(40, 6000)(random);
  });
  Run(R"(
    also = function(arg) if arg == false then assert(link:Reconnect()) end end
    sent = {}
    for i = 1, 400 do sent[#sent + 1] = string.format("%05d|", i) end
    sent = table.concat(sent)
    assert(link:Connect("127.0.0.1", )" +
      std::to_string(proxy.Port()) + R"(, "1.0.0"))
    for i = 1, #sent, 97 do link:Send(sent:sub(i, i + 96)) end
  )");
  ASSERT_TRUE(FramesUntil("#received >= #sent"));
  EXPECT_TRUE(Run("return received == sent").Truthy());
  EXPECT_GE(proxy.Cuts(), 1);
  EXPECT_EQ(RunInt("return count('none')"), 0);  // every reconnect resumed
  EXPECT_EQ(RunInt("return count('false')"), RunInt("return count('true') - 1"));
  Run("also = nil");
}

TEST_F(ScriptLink, ResetFromInsideLuaDispatchSilencesTheOldLink) {
  log_.Expect("^TcpConnection.ReadAsync ");  // the closed connection's read ends as a failed read
  Run(R"(
    assert(link:Connect("127.0.0.1", )" +
      Port() + R"(, "1.0.0"))
    link:Send("hello")
    after = {}
    also = function(arg)
      if type(arg) == "string" then
        link:Reset()
        resetCleared = link.LuaDispatch == nil
        link.LuaDispatch = function(a) after[#after + 1] = a end
      end
    end
  )");
  ASSERT_TRUE(FramesUntil("received == 'hello'"));
  Settle();
  EXPECT_TRUE(Run("return resetCleared").Truthy());
  EXPECT_EQ(RunInt("return #after"), 0);  // the old connection's end does not reach the new dispatch
  // The stored address survives Reset; the session does not, and a new one works.
  Run(R"(
    assert(link:Reconnect())
    link:Send("again")
  )");
  ASSERT_TRUE(FramesUntil("after[2] == 'again'"));
  EXPECT_TRUE(Run("return after[1] == true").Truthy());
}

TEST_F(ScriptLink, DisconnectFromInsideLuaDispatchIsToldOnceAndReconnectResumes) {
  log_.Expect("^TcpConnection.ReadAsync ");
  Run(R"(
    assert(link:Connect("127.0.0.1", )" +
      Port() + R"(, "1.0.0"))
    link:Send("one")
    also = function(arg) if arg == "one" then link:Disconnect(); link:Send("two") end end
  )");
  ASSERT_TRUE(FramesUntil("count('false') == 1"));
  Settle();
  EXPECT_EQ(RunInt("return count('false')"), 1);
  Run("assert(link:Reconnect())");
  ASSERT_TRUE(FramesUntil("received == 'onetwo'"));
  EXPECT_EQ(RunText("return table.concat(events, ',')"), "true,false,true");
}

// The server refuses the resumption and then offers, on the same socket, a
// session that nobody asked for. The script is told once, with no argument;
// its Connect right after, with no Disconnect first, starts a new session,
// and only what it sent after the refusal travels in it.
TEST_F(ScriptLink, AfterARefusalTheNextConnectStartsANewSession) {
  log_.Expect("^TcpConnection.ReadAsync ");  // the Disconnect before the resumption
  Engine::MainThreadQueue scriptedQueue;
  Engine::NetContext scriptedNet(scriptedQueue, 1);
  Tests::ScriptedGameServer refusing(scriptedNet, [](const std::string&) {
    std::vector<uint8_t> both = *Fenwrit::Network::WirrakProtocol::Frame("0\n404");
    const std::vector<uint8_t> offer = *Fenwrit::Network::WirrakProtocol::Frame("42\nCXFKS2Yy340=");
    both.insert(both.end(), offer.begin(), offer.end());
    return std::vector<std::vector<uint8_t>>{both};
  });
  Run(R"(
    port = )" +
      Port() + R"(
    assert(link:Connect("127.0.0.1", port, "1.0.0"))
    link:Send("first")
  )");
  ASSERT_TRUE(FramesUntil("received == 'first'"));
  Run(R"(
    link:Disconnect()
  )");
  ASSERT_TRUE(FramesUntil("count('false') == 1"));
  Run(R"(
    link:Send("stale")   -- queued for the session that is about to be refused
    also = function(arg)
      if arg == nil then
        connectedAgain = link:Connect("127.0.0.1", port, "1.0.0")
        link:Send("fresh")
      end
    end
    assert(link:Connect("127.0.0.1", )" +
      std::to_string(refusing.Port()) + R"(, "1.0.0"))
  )");
  ASSERT_TRUE(FramesUntil("received == 'firstfresh'"));
  Settle();
  EXPECT_TRUE(Run("return connectedAgain").Truthy());
  EXPECT_EQ(RunText("return received"), "firstfresh");
  EXPECT_EQ(RunText("return table.concat(events, ',')"), "true,false,true,none,true");
  const std::vector<Tests::ScriptedGameServer::Connection> seen = refusing.Connections();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].after.empty()) << "bytes went out on the refused connection";
  Run("also = nil");
}

}  // namespace
