// WSConnection from Lua through the real binding, against small WebSocket
// echo servers of this test's own on loopback, plain and over TLS.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/net/app_net.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

// A self-signed certificate for the name "localhost", and its key, as PEM files.
void WriteCertificate(const std::string& certFile, const std::string& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (const char* ext : {"subjectAltName=DNS:localhost", "basicConstraints=critical,CA:TRUE"}) {
    const std::string text(ext);
    const size_t eq = text.find('=');
    X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
  }
  X509_sign(cert, key, EVP_sha256());
  FILE* out = std::fopen(certFile.c_str(), "w");
  PEM_write_X509(out, cert);
  std::fclose(out);
  out = std::fopen(keyFile.c_str(), "w");
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

// Serves one client, plain or (given a folder for its certificate) over TLS:
// echoes each message as a binary one until the client closes; the message
// "drop" makes it drop the socket without a word. A client that
// refuses the certificate ends it at the handshake.
class EchoServer {
 public:
  EchoServer() : EchoServer(nullptr) {}
  explicit EchoServer(const Tests::TempFolder& folder) : EchoServer(&folder) {}
  ~EchoServer() { thread_.join(); }
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  int Port() const { return acceptor_.local_endpoint().port(); }

 private:
  explicit EchoServer(const Tests::TempFolder* folder)
      : tls_(asio::ssl::context::tls_server), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    if (folder) {
      WriteCertificate(*folder / "cert.pem", *folder / "key.pem");
      tls_.use_certificate_chain_file(*folder / "cert.pem");
      tls_.use_private_key_file(*folder / "key.pem", asio::ssl::context::pem);
    }
    thread_ = std::thread([this, secure = folder != nullptr] {
      try {
        if (secure) {
          websocket::stream<asio::ssl::stream<asio::ip::tcp::socket>> ws(acceptor_.accept(), tls_);
          ws.next_layer().handshake(asio::ssl::stream_base::server);
          Echo(ws);
        } else {
          websocket::stream<asio::ip::tcp::socket> ws(acceptor_.accept());
          Echo(ws);
        }
      } catch (const std::exception&) {
        // The client closed, went away or refused the certificate: the server's work is done.
      }
    });
  }

  template <typename Stream>
  static void Echo(Stream& ws) {
    ws.accept();
    ws.binary(true);
    for (;;) {
      boost::beast::flat_buffer buffer;
      ws.read(buffer);
      if (boost::beast::buffers_to_string(buffer.data()) == "drop") {
        boost::beast::get_lowest_layer(ws).close();  // gone, without a closing handshake
        return;
      }
      ws.write(buffer.data());
    }
  }

  asio::io_context io_;
  asio::ssl::context tls_;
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
};

class PlainWebSocket : public ScriptWebSocket {
 protected:
  EchoServer server_;
};

// The system's trusted certificates, as the TLS library reads them when a
// secure connection starts: the one file given, for one test.
class TrustedCertificates {
 public:
  explicit TrustedCertificates(const std::string& file) {
    if (const char* old = std::getenv("SSL_CERT_FILE")) old_ = old;
    setenv("SSL_CERT_FILE", file.c_str(), 1);
  }
  ~TrustedCertificates() {
    if (old_.empty())
      unsetenv("SSL_CERT_FILE");
    else
      setenv("SSL_CERT_FILE", old_.c_str(), 1);
  }
  TrustedCertificates(const TrustedCertificates&) = delete;
  TrustedCertificates& operator=(const TrustedCertificates&) = delete;

 private:
  std::string old_;
};

class SecureWebSocket : public ScriptWebSocket {
 protected:
  // Connects to the TLS server under `host` and sends one message; true once
  // it came back, false once the connection failed.
  bool ConnectAndEcho(const std::string& host) {
    Run("url = 'wss://" + host + ":" + std::to_string(server_.Port()) + R"(/game'
      ws = Host.Fenwrit.Network.WSConnection()
      results, got = {}, ""
      ws.ConnectCompleted:Add(function(ok)
        results[#results + 1] = ok
        if ok then ws:Send("over tls") end
      end)
      ws.ReadCompleted:Add(function(bytes) got = got .. bytes end)
      assert(ws:Connect(url, 0))
    )");
    EXPECT_TRUE(FramesUntil("results[1] ~= nil and (results[1] == false or got == 'over tls')"));
    const bool echoed = Run("return results[1] == true and got == 'over tls'").Truthy();
    Run("ws:Disconnect()");
    return echoed;
  }

  Tests::TempFolder folder_;
  EchoServer server_{folder_};
};

TEST_F(SecureWebSocket, ATrustedCertificateForTheHostConnects) {
  TrustedCertificates trusted(folder_ / "cert.pem");
  EXPECT_TRUE(ConnectAndEcho("localhost"));
}

// A refused certificate reaches the script as false and the log says why,
// naming the address.
TEST_F(SecureWebSocket, AnUntrustedCertificateIsRefused) {
  const std::string line = "^WSConnection.ConnectAsync wss://localhost:" + std::to_string(server_.Port()) +
                           "/game .*certificate verify failed";
  log_.Expect(line);
  TrustedCertificates trusted(folder_ / "nothing.pem");
  EXPECT_FALSE(ConnectAndEcho("localhost"));
  EXPECT_EQ(log_.Count(line), 1);
}

TEST_F(SecureWebSocket, ATrustedCertificateForAnotherNameIsRefused) {
  const std::string line = "^WSConnection.ConnectAsync wss://127.0.0.1:" + std::to_string(server_.Port()) +
                           "/game .*certificate verify failed";
  log_.Expect(line);
  TrustedCertificates trusted(folder_ / "cert.pem");
  EXPECT_FALSE(ConnectAndEcho("127.0.0.1"));  // the certificate names only "localhost"
  EXPECT_EQ(log_.Count(line), 1);
}

TEST_F(PlainWebSocket, AServerThatDropsTheSocketIsToldAndLogged) {
  const std::string url = "ws://127.0.0.1:" + std::to_string(server_.Port()) + "/game";
  log_.Expect("^WSConnection.ReadAsync " + url + " ");
  Run("url = '" + url + R"('
    ws = Host.Fenwrit.Network.WSConnection()
    results = {}
    ws.ConnectCompleted:Add(function(ok)
      results[#results + 1] = ok
      if ok then ws:Send("drop") end
    end)
    assert(ws:Connect(url, 0))
  )");
  ASSERT_TRUE(FramesUntil("results[2] == false"));
  EXPECT_EQ(log_.Count("^WSConnection.ReadAsync " + url + " "), 1);
  EXPECT_FALSE(Run("return ws.Connected").Truthy());
}

TEST_F(PlainWebSocket, OpensSendsEchoesAndCloses) {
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

// The socket opens while the script is busy, and the script disconnects
// before the frame hears of it: that attempt has failed, and is told once.
TEST_F(PlainWebSocket, AnOpeningThatArrivesAfterDisconnectIsAFailure) {
  Run(R"(
    ws = Host.Fenwrit.Network.WSConnection()
    results = {}
    ws.ConnectCompleted:Add(function(ok) results[#results + 1] = ok end)
    assert(ws:Connect("ws://127.0.0.1:)" +
      std::to_string(server_.Port()) + R"(/game", 0))
  )");
  // The opening is posted to the main thread and waits there for the frame.
  for (int i = 0; i < 300 && !Engine::AppNet::Context().WaitForMainWork(std::chrono::milliseconds(10)); ++i) {
  }
  Run("ws:Disconnect()");
  ASSERT_TRUE(FramesUntil("#results > 0 and results[#results] == false"));
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    Engine::AppNet::Context().WaitForMainWork(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(
      RunText("local t = {} for _, r in ipairs(results) do t[#t + 1] = tostring(r) end return table.concat(t, ',')"),
      "false");
  EXPECT_FALSE(Run("return ws.Connected").Truthy());
}

}  // namespace
