// The update flow's HTTP requests, driven from Lua against a real HTTP server
// on loopback.

#include "runtime/hotupdate/http_network_manager.h"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/net/web_request.h"
#include "tests/support/http_test_server.h"
#include "tests/support/runtime_fixture.h"

namespace {

using Tests::HttpTestServer;

// Every test sends its requests from Lua through N, while a loopback server records each one and
// picks its answer by the path. Callbacks leave what they got in Lua globals, Until runs frames
// until those globals are set, and the C++ side then reads them back as text.
class HttpNetworkManagerTest : public Tests::RuntimeFixture {
 protected:
  HttpNetworkManagerTest()
      : server_([this](const HttpTestServer::Request& r) {
          {
            // The lock covers the append alone; Answer is static and reads nothing but its
            // argument, so it can run outside it.
            std::lock_guard lock(mutex_);
            seen_.push_back(r);
          }
          return Answer(r);
        }) {
    Launch("");
    // N and base are Lua globals, so each later chunk of a test and its callbacks can use them.
    Run("N = Host.Drask.Utils.NetworkManager.Inst; base = '" + server_.Url("") + "'");
  }

  // A path not named here echoes the request body behind "echo:", which lets a callback show what
  // the client really sent. An empty body comes back as "echo:".
  static HttpTestServer::Answer Answer(const HttpTestServer::Request& r) {
    if (r.path == "/hello") return {200, "OK", {}, "hello there"};
    if (r.path == "/missing") return {404, "Not Found", {}, "no such page"};
    if (r.path == "/broken") return {500, "Internal Server Error", {{"A", "1"}, {"B", "2"}}, "oops"};
    if (r.path == "/slow") return {200, "OK", {}, "", true};
    return {200, "OK", {}, "echo:" + r.body};
  }

  // Runs frames until the Lua condition holds, waiting for the HTTP thread
  // between frames; bounded.
  void Until(const std::string& condition) {
    for (int i = 0; i < 300; ++i) {
      Frames(1);
      // A global that no callback has set yet is nil, so the condition simply stays false until
      // the answer is in.
      if (Run("return " + condition).Truthy()) return;
      Engine::WebRequest::WaitForCompletion(std::chrono::milliseconds(50));
    }
    // FAIL leaves this function only; the test goes on, and its next expectations report as well.
    FAIL() << "never: " << condition;
  }

  // Hands out a copy made under the lock. An index past the end gives an empty request, so a
  // request that never came fails the comparison instead of reading out of range.
  HttpTestServer::Request Seen(size_t i) {
    std::lock_guard lock(mutex_);
    return i < seen_.size() ? seen_[i] : HttpTestServer::Request{};
  }

  // server_ is declared last because its handler uses the two members above: they exist before it
  // can be called and are destroyed after it.
  std::mutex mutex_;
  std::vector<HttpTestServer::Request> seen_;
  HttpTestServer server_;
};

TEST_F(HttpNetworkManagerTest, AGetAnswersWithoutAnErrorAndAFailedOneWithTheStatusLine) {
  Run(R"(
    N:Get(base .. '/hello', function(e, b) ok = {e == nil, b} end)
    N:Get(base .. '/missing', function(e, b) bad = {e, b} end)
  )");
  Until("ok ~= nil and bad ~= nil");
  EXPECT_EQ(RunText("return tostring(ok[1]) .. '|' .. ok[2]"), "true|hello there");
  // A failed Get still hands over the body, and its error is the bare status line without the
  // "http error" part that PostJson adds.
  EXPECT_EQ(RunText("return bad[1] .. '|' .. bad[2]"), "HTTP/1.1 404 Not Found|no such page");
  EXPECT_EQ(RunInt("return N.PostTimeout"), 4);
}

TEST_F(HttpNetworkManagerTest, APostSendsItsPairsAsFormFields) {
  Run(R"(
    N:Post(base .. '/form', 'a=1&b=2', function(e, b) first = {e, b} end)
  )");
  Until("first ~= nil");
  // Post reports success with an empty error where Get gives nil; joining a nil here would raise a
  // Lua error.
  EXPECT_EQ(RunText("return '[' .. first[1] .. ']' .. first[2]"), "[]echo:a=1&b=2");
  EXPECT_EQ(Seen(0).Header("Content-Type"), "application/x-www-form-urlencoded");
  // 'a=1=2' is cut at each '=' and only the first two pieces count, so a=1 is sent. The space in
  // the second value travels as '+'.
  Run("N:Post(base .. '/form', 'a=1=2&name=two words', function(e, b) second = b end)");
  Until("second ~= nil");
  EXPECT_EQ(RunText("return second"), "echo:a=1&name=two+words");
}

TEST_F(HttpNetworkManagerTest, AJsonPostSendsItsTextWithTheJsonContentType) {
  Run(R"(
    N:PostJson(base .. '/json', '{"k":"v"}', function(e, b) full = {e, b} end, 5)
    N:PostJson(base .. '/json', '', function(e, b) empty = {e, b} end, 5)
  )");
  Until("full ~= nil and empty ~= nil");
  EXPECT_EQ(RunText("return '[' .. full[1] .. ']' .. full[2]"), "[]echo:{\"k\":\"v\"}");
  EXPECT_EQ(RunText("return '[' .. empty[1] .. ']' .. empty[2]"), "[]echo:");
  // The two posts may arrive in either order, so only what they have in common is checked by
  // index; their bodies were told apart by the callbacks.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Seen(i).method, "POST");
    EXPECT_EQ(Seen(i).Header("Content-Type"), "application/json;charset=utf-8");
  }
}

TEST_F(HttpNetworkManagerTest, AFailedJsonPostNamesItsStatusAndStillGivesTheBody) {
  Run("N:PostJson(base .. '/broken', '{}', function(e, b) got = {e, b} end, 5)");
  Until("got ~= nil");
  EXPECT_EQ(RunText("return got[1] .. '|' .. got[2]"), "HTTP/1.1 500 Internal Server Error. http error: 500|oops");
  std::string logged;
  for (const std::string& line : log_.Lines())
    if (line.rfind("POST ERROR", 0) == 0) logged = line;
  // Each header is printed as name=value and two spaces. Further headers may follow A and B, so
  // the start of the line and its url are checked separately.
  EXPECT_EQ(logged.rfind("POST ERROR code: 500, err: HTTP/1.1 500 Internal Server Error, header: { A=1  B=2  ", 0), 0u)
      << logged;
  EXPECT_NE(logged.find("}, url: " + server_.Url("/broken")), std::string::npos) << logged;
}

TEST_F(HttpNetworkManagerTest, AJsonPostThatTimesOutReportsTheTimeOutAlone) {
  Run("N:PostJson(base .. '/slow', '{}', function(e, b) got = {e, b} end, 1)");
  Until("got ~= nil");
  // No status was received, so the code is 0 and the error gets no "http error" part; the body is
  // an empty string, not nil.
  EXPECT_EQ(RunText("return got[1] .. '|' .. got[2]"), "Request timeout|");
  EXPECT_TRUE(log_.Contains("^POST ERROR code: 0, err: Request timeout, header: null, url: "));
}

TEST_F(HttpNetworkManagerTest, ARefusedConnectionIsAConnectionError) {
  // A port that was just given back by the system has no listener.
  int port = 0;
  {
    HttpTestServer closed([](const HttpTestServer::Request&) { return HttpTestServer::Answer{}; });
    // With the prefix cut off, the text begins with the port's digits. It has to be read before
    // the block ends and the server goes away.
    port = std::stoi(closed.Url("").substr(std::string("http://127.0.0.1:").size()));
  }
  Run("N:Get('http://127.0.0.1:" + std::to_string(port) + "/x', function(e, b) got = e end)");
  Until("got ~= nil");
  EXPECT_EQ(RunText("return got"), "Cannot connect to destination host");
}

TEST_F(HttpNetworkManagerTest, ScriptsCanBuildARequestAndWaitForItInARoutine) {
  Run(R"(
    local request = N:GetPostRequest(base .. '/json', '[1,2]')
    unsent = {request.isDone, request.timeout, request.method}
    Host.Drask.CoUtil.StartCoroutine(function()
      coroutine.yield(request:SendWebRequest())
      answer = {request.result, request.responseCode, request.text, request:GetResponseHeader('content-length')}
    end)
  )");
  // Building the request sends nothing: it is not done, has time-out 0 and already knows its
  // method.
  EXPECT_EQ(RunText("return tostring(unsent[1]) .. unsent[2] .. unsent[3]"), "false0POST");
  Until("answer ~= nil");
  // The routine goes on only after the request has finished, so these values are final. The length
  // 10 is "echo:" plus "[1,2]", five characters each, and the header is found by its lower-case
  // name.
  EXPECT_EQ(RunText("return table.concat(answer, '|')"), "1|200|echo:[1,2]|10");
  EXPECT_EQ(Engine::WebRequest::InFlight(), 0u);
}

TEST_F(HttpNetworkManagerTest, ABodyCanStreamIntoAFile) {
  // The folders deep/er do not exist yet and have to be made by the download. Below blocker none
  // can be made, since that name is taken by a file.
  const std::string into = project_ / "Data/deep/er/file.bin";
  project_.Write("blocker", "a file, not a folder");
  const std::string blocked = project_ / "blocker/file.bin";
  Run("into = [[" + into + "]]; blocked = [[" + blocked + "]]");
  Run(R"(
    local function fetch(path, name)
      local request = Host.Engine.WebRequest(base .. '/hello', 'GET')
      request:SetDownloadFile(path)
      Host.Drask.CoUtil.StartCoroutine(function()
        coroutine.yield(request:SendWebRequest())
        _G[name] = {request.result, request.error, request.text}
      end)
    end
    fetch(into, 'good')
    fetch(blocked, 'bad')
  )");
  Until("good ~= nil and bad ~= nil");
  // A body that goes to a file is not kept as text, so the last field is empty.
  EXPECT_EQ(RunText("return good[1] .. '|' .. good[2] .. '|' .. good[3]"), "1||");
  EXPECT_EQ(Tests::TempFolder::Read(into), "hello there");
  // The server answered 200 here too; failing to write the file alone turns the result into 2.
  EXPECT_EQ(RunText("return bad[1] .. '|' .. bad[2]"), "2|Cannot write the downloaded file");
}

// The status is left out when it is 0 and the error when it is empty; with both present, ". "
// joins them.
TEST(HttpNetworkManagerTexts, TheErrorOfAFailedJsonPost) {
  using Drask::Utils::NetworkManager;
  EXPECT_EQ(NetworkManager::JsonPostError("", 502), "http error: 502");
  EXPECT_EQ(NetworkManager::JsonPostError("Request timeout", 0), "Request timeout");
  EXPECT_EQ(NetworkManager::JsonPostError("HTTP/1.1 404 Not Found", 404), "HTTP/1.1 404 Not Found. http error: 404");
}

TEST(HttpNetworkManagerTexts, FormBodies) {
  using Drask::Utils::NetworkManager;
  // Empty pieces between '&' are dropped, a name without a value keeps its '=', and reserved
  // characters in a value are percent-encoded, so "q=a/b?c" becomes "q=a%2Fb%3Fc".
  const std::pair<const char*, const char*> cases[] = {
      {"a=1&b=2", "a=1&b=2"},  {"a=1=2", "a=1"},    {"flag", "flag="},          {"", ""},
      {"a=1&&b=2", "a=1&b=2"}, {"k=x&y", "k=x&y="}, {"q=a/b?c", "q=a%2Fb%3Fc"},
  };
  for (const auto& [data, body] : cases) EXPECT_EQ(NetworkManager::FormBody(data), body) << data;
}

}  // namespace
