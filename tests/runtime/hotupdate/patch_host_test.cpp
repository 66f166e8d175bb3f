// The local version gate and patch host, asked by the update flow's HTTP
// requests from Lua.

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/servers/http_host.h"
#include "engine/base/dispatch.h"
#include "engine/net/net_context.h"
#include "engine/net/web_request.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Quillmere::Servers::HttpHost;

// A temporary root folder is laid out like a published patch tree and served by an HttpHost that
// is both version gate and file server. Tests either go through it with Lua requests, as the
// update flow does, or call HttpHost::Decide directly on the folder when only the gate's decision
// matters.
class PatchHostTest : public Tests::RuntimeFixture {
 protected:
  PatchHostTest() : host_(net_, {root_.Path(), "127.0.0.1", 0}) {
    // Two published versions of the stage "Develop", and one that is incomplete.
    root_.Write("quillmere/Develop/1.0.1/Bundles/Android/version_list", "list-101");
    root_.Write("quillmere/Develop/1.0.1/Lua/main.bytes.0123", "chunk");
    // This version has only a Windows list and 1.0.1 only an Android one; the gate names 1.0.10,
    // so a list for one platform is enough to count as complete.
    root_.Write("quillmere/Develop/1.0.10/Bundles/Windows/version_list", "list-1010");
    // The highest number of all, passed over because it holds no version_list.
    root_.Write("quillmere/Develop/1.2.0/half-written", "x");
    root_.Write("quillmere/Develop/notes/Bundles/Android/version_list", "not a version");
    outside_.Write("secret", "must stay unseen");
    // A link inside the root that leads out of it: the path looks harmless as text, so only its
    // resolved target gives it away.
    std::filesystem::create_directory_symlink(outside_.Path(), root_.Path() / "quillmere" / "escape");
    // Port 0 leaves the choice to the system, so the host must be listening before BaseUrl is put
    // into the script.
    host_.Start();
    Launch("");
    Run("N = Host.Drask.Utils.NetworkManager.Inst; base = '" + host_.BaseUrl() + "'");
  }
  // Runs before the members are destroyed, so the host stops while net_ and root_ still exist.
  ~PatchHostTest() override { host_.Stop(); }

  void Until(const std::string& condition) {
    for (int i = 0; i < 300; ++i) {
      Frames(1);
      if (Run("return " + condition).Truthy()) return;
      Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(50));
    }
    FAIL() << "never: " << condition;
  }

  // host_ is built from root_ and net_, and net_ from unused_, so this order of declaration must
  // stay.
  Tests::TempFolder root_, outside_;
  Engine::MainThreadQueue unused_;
  Engine::NetContext net_{unused_, 2};
  HttpHost host_;
};

TEST_F(PatchHostTest, TheGateNamesTheNewestCompleteVersionAndThePatchHostServesIt) {
  Run(R"(
    N:PostJson(base .. '/vergate/Develop', '{"appStore":"GooglePlay","uniqId":"","appVersion":"1.0.0"}',
               function(e, b) gate = {e, b} end, 4)
  )");
  Until("gate ~= nil");
  EXPECT_EQ(RunText("return gate[1]"), "");
  // The download address is the host itself, and without an app.json in the stage's folder the
  // reply has no updateUrl.
  EXPECT_EQ(RunText("return gate[2]"),
            "{\"code\":0,\"data\":{\"hotfixTester\":false,\"resVersion\":\"1.0.10\",\"hotfixUrl\":\"" +
                host_.BaseUrl() + "\"}}");
  Run(R"(
    N:Get(base .. '/quillmere/Develop/1.0.1/Lua/main.bytes.0123', function(e, b) file = {e == nil, b} end)
    N:Get(base .. '/quillmere/Develop/1.0.1/Bundles/Android/version_list', function(e, b) list = b end)
  )");
  Until("file ~= nil and list ~= nil");
  EXPECT_EQ(RunText("return tostring(file[1]) .. ' ' .. file[2] .. ' ' .. list"), "true chunk list-101");
  // The gate's connection was kept alive and reused by one of the two downloads.
  EXPECT_EQ(host_.Stats().requests.load(), 3);
  EXPECT_LT(host_.Stats().connections.load(), 3);
}

TEST_F(PatchHostTest, NothingOutsideTheRootIsServed) {
  // Each turn of the loop has its own i, so answers land in their place whatever order they come
  // in. A request that succeeds would store the text "nil" and fail the comparison below.
  Run(R"(
    answers, done = {}, 0
    for i, path in ipairs({'/../secret', '/%2e%2e/secret', '/quillmere/escape/secret', '/quillmere/Develop',
                           '/quillmere/Develop/1.0.1/Lua/main.bytes.0123/..%2F..%2F..%2F..%2F..%2Fsecret', '/'}) do
      N:Get(base .. path, function(e, b) answers[i], done = tostring(e), done + 1 end)
    end
  )");
  Until("done == 6");
  // Steps upward, plain or encoded, the link, a folder and the bare root all get the same 404.
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(RunText("return answers[" + std::to_string(i) + "]"), "HTTP/1.1 404 Not Found") << i;
}

TEST_F(PatchHostTest, TheGateAsksOldApplicationsToBeReplaced) {
  root_.Write("quillmere/Develop/app.json", R"({"minAppVersion": "2.0.0", "updateUrl": "market://quillmere"})");
  // 1.9.9 lies below minAppVersion 2.0.0; an application at exactly 2.0.0 is still accepted.
  const std::string old = HttpHost::Decide(root_.Path(), "Develop", R"({"appVersion":"1.9.9"})", "http://h");
  EXPECT_NE(old.find("\"updateUrl\":\"market://quillmere\""), std::string::npos) << old;
  const std::string current = HttpHost::Decide(root_.Path(), "Develop", R"({"appVersion":"2.0.0"})", "http://h");
  EXPECT_EQ(current.find("updateUrl"), std::string::npos) << current;
  // Nothing published for the stage: the client's own version, so no update.
  EXPECT_NE(HttpHost::Decide(root_.Path(), "Release", R"({"appVersion":"3.1.4"})", "http://h")
                .find("\"resVersion\":\"3.1.4\""),
            std::string::npos);
  // A body that cannot be parsed is answered with code 1, not with an exception.
  EXPECT_EQ(HttpHost::Decide(root_.Path(), "Develop", "not json", "http://h").rfind("{\"code\":1", 0), 0u);
}

}  // namespace
