#include "apps/servers/game_server.h"

#include <optional>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "runtime/network/dh64.h"
#include "runtime/network/rc4.h"
#include "runtime/network/ring_buffer.h"
#include "runtime/network/wire_codec.h"
#include "runtime/network/wirrak_protocol.h"

namespace Quillmere::Servers {

using Fenwrit::Crypto::DH64;
using Fenwrit::Crypto::RC4;
using Fenwrit::Network::RingBuffer;
using Fenwrit::Network::WirrakProtocol;
namespace wire = Fenwrit::Network;

struct GameServer::Session {
  Session(uint64_t i, std::array<uint8_t, 8> s, int historySize)
      : id(i),
        secret(s),
        encode(WirrakProtocol::NewRC4Cipher(s)),
        decode(WirrakProtocol::NewRC4Cipher(s)),
        history(historySize) {}
  uint64_t id;
  std::array<uint8_t, 8> secret;
  RC4 encode;            // server to client
  RC4 decode;            // client to server
  int64_t received = 0;  // stream bytes taken from the client
  int64_t sent = 0;      // stream bytes sent to the client
  int32_t lastCount = 0;
  RingBuffer history;
  Link* owner = nullptr;  // the link that streams for it now
};

struct GameServer::Link {
  Engine::Ref<Engine::StreamSocket> socket;
  std::vector<uint8_t> pending;  // handshake bytes not yet framed
  std::shared_ptr<Session> session;
  bool closed = false;
};

GameServer::GameServer(Engine::NetContext& net, Options options) : net_(net), options_(std::move(options)) {}

GameServer::~GameServer() {
  Stop();
  work_.WaitIdle();  // handlers capture this server
}

void GameServer::Start() {
  listener_ = Engine::MakeRef<Engine::TcpListener>(net_);
  listener_->Listen(options_.address, options_.port, 128);
  AcceptNext();
}

uint16_t GameServer::Port() const { return listener_ ? listener_->LocalPort() : 0; }

void GameServer::Stop() {
  std::unordered_map<Link*, std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    links.swap(links_);
    sessions_.clear();
  }
  if (listener_) listener_->Close();
  for (auto& [raw, link] : links) link->socket->Close();
}

void GameServer::AcceptNext() {
  listener_->Accept(
      Engine::CompletionThread::Pool,
      [this, token = work_.Start()](const Engine::NetResult& r, const Engine::Ref<Engine::StreamSocket>& socket) {
        if (!r.Ok()) return;  // closed listener
        std::shared_ptr<Link> link;
        {
          std::lock_guard lock(mutex_);
          if (stopped_) {
            socket->Close();
            return;
          }
          link = std::make_shared<Link>();
          link->socket = socket;
          links_[link.get()] = link;
        }
        socket->Configure({0, 0, 0, true});
        ReadNext(link);
        AcceptNext();
      });
}

void GameServer::ReadNext(const std::shared_ptr<Link>& link) {
  link->socket->Read(
      8192, 16,
      [this, link, token = work_.Start()](const Engine::NetResult& r, std::vector<std::vector<uint8_t>>&& chunks) {
        std::lock_guard lock(mutex_);
        for (const auto& chunk : chunks) {
          if (link->closed) break;
          OnBytes(link, chunk);
        }
        if (link->closed || stopped_) return;
        if (!r.Ok()) {
          Drop(link);
          return;
        }
        ReadNext(link);
      });
}

void GameServer::Drop(const std::shared_ptr<Link>& link) {
  if (link->closed) return;
  link->closed = true;
  if (link->session && link->session->owner == link.get()) link->session->owner = nullptr;
  link->socket->Close();
  links_.erase(link.get());
}

void GameServer::OnBytes(const std::shared_ptr<Link>& link, const std::vector<uint8_t>& bytes) {
  if (link->session) {
    if (link->session->owner != link.get()) return Drop(link);  // a newer link resumed it
    return Stream(*link->session, bytes);
  }
  link->pending.insert(link->pending.end(), bytes.begin(), bytes.end());
  if (link->pending.size() < 2) return;
  const size_t length = size_t{link->pending[0]} << 8 | link->pending[1];
  if (link->pending.size() - 2 < length) return;
  const std::string text(link->pending.begin() + 2, link->pending.begin() + 2 + static_cast<std::ptrdiff_t>(length));
  std::vector<uint8_t> rest(link->pending.begin() + 2 + static_cast<std::ptrdiff_t>(length), link->pending.end());
  link->pending.clear();
  OnHandshake(link, text);
  if (!link->closed && link->session && !rest.empty()) Stream(*link->session, rest);
}

void GameServer::Reply(const std::shared_ptr<Link>& link, const std::string& text) {
  std::optional<std::vector<uint8_t>> frame = WirrakProtocol::Frame(text);
  if (frame) link->socket->Write(std::move(*frame), nullptr);
}

void GameServer::OnHandshake(const std::shared_ptr<Link>& link, const std::string& text) {
  try {
    if (Engine::StartsWith(text, "0\n"))
      NewSession(link, text);
    else
      Resume(link, text);
  } catch (const std::exception& e) {
    Engine::Log::Warningf("game-server: bad handshake: {}", e.what());
    Drop(link);
  }
}

void GameServer::NewSession(const std::shared_ptr<Link>& link, const std::string& text) {
  const std::vector<std::string> lines = Engine::Split(text, '\n');
  if (lines.size() != 5 || !lines[2].empty() || !lines[3].empty())
    throw Engine::FormatError("not a new-session request");
  const uint64_t clientKey = wire::FromLittleEndianUInt64(wire::Base64Decode(lines[1]));
  const uint64_t own = DH64::PrivateKey();
  const uint64_t secret = DH64::Secret(own, clientKey);
  auto session = std::make_shared<Session>(++nextSession_, wire::ToLittleEndianUInt64(secret), options_.historySize);
  session->owner = link.get();
  sessions_[session->id] = session;
  link->session = session;
  ++counters_.sessions;
  Reply(link,
        std::to_string(session->id) + "\n" + wire::Base64Encode(wire::ToLittleEndianUInt64(DH64::PublicKey(own))));
}

void GameServer::Resume(const std::shared_ptr<Link>& link, const std::string& text) {
  const std::vector<std::string> lines = Engine::Split(text, '\n');
  uint64_t id = 0;
  int64_t count = 0;
  int64_t clientReceived = 0;
  const auto refuse = [&](const char* status) {
    ++counters_.refused;
    Reply(link, std::string("0\n") + status);
  };
  if (lines.size() != 4 || !wire::ParseUInt64(lines[0], id) || !wire::ParseInt64(lines[1], count) ||
      !wire::ParseInt64(lines[2], clientReceived))
    return refuse("400");
  const auto found = sessions_.find(id);
  if (found == sessions_.end()) return refuse("404");
  Session& session = *found->second;
  const std::string signedPart = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
  if (wire::Base64Encode(WirrakProtocol::Proof(signedPart, session.secret)) != lines[3]) return refuse("403");
  if (count <= session.lastCount) return refuse("403");  // a replayed request
  const int64_t gap = session.sent - clientReceived;
  if (clientReceived < 0 || gap < 0 || gap > session.history.Length()) return refuse("410");
  session.lastCount = static_cast<int32_t>(count);
  if (session.owner && session.owner != link.get()) {
    // The old link may still hold bytes of this session; it streams no more.
    const auto old = links_.find(session.owner);
    if (old != links_.end()) {
      old->second->closed = true;
      old->second->socket->Close();
      links_.erase(old);
    }
  }
  session.owner = link.get();
  link->session = found->second;
  ++counters_.resumed;
  Reply(link, std::to_string(session.received) + "\n200");
  if (gap > 0) {
    if (auto resend = session.history.Read(static_cast<int>(gap))) link->socket->Write(*resend, nullptr);
  }
}

void GameServer::Stream(Session& session, const std::vector<uint8_t>& cipher) {
  std::vector<uint8_t> plain = session.decode.XORKeyStream(cipher);
  session.received += static_cast<int64_t>(plain.size());
  std::vector<uint8_t> echo = session.encode.XORKeyStream(plain);
  session.sent += static_cast<int64_t>(echo.size());
  session.history.Write(echo);
  counters_.echoed += static_cast<int64_t>(echo.size());
  const auto owner = links_.find(session.owner);
  if (owner != links_.end()) owner->second->socket->Write(std::move(echo), nullptr);
}

}  // namespace Quillmere::Servers
