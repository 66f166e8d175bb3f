/*
 * Carries one TCP connection at a time and reports its life through events. Connect opens a socket
 * and leads to OnConnect, which raises ConnectCompleted and starts a loop between ReadNext and
 * OnRead. Each completion carries the generation of its Connect and is ignored once that number is
 * outdated. Failures go through Fail, which raises ConnectCompleted(false); the object's own
 * subscriber, added first in the constructor, then closes the client. Since handlers may
 * disconnect or reconnect at any event, client_ and the generation are checked again after each
 * one.
 */
#include "runtime/network/tcp_connection.h"

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/net/app_net.h"
#include "engine/net/host_resolver.h"
#include "engine/reflect/class.h"

namespace Fenwrit::Network {

// Abandon and SendOwned are left out, so scripts have Disconnect and the copying Send.
void IConnection::Describe(Engine::Class<IConnection, Engine::Object>& type) {
  type.Event<&IConnection::ConnectCompleted>("ConnectCompleted");
  type.Event<&IConnection::ReadCompleted>("ReadCompleted");
  type.Event<&IConnection::WriteCompleted>("WriteCompleted");
  type.Property<&IConnection::Connected>("Connected");
  type.Method<&IConnection::Connect>("Connect");
  type.Method<&IConnection::Disconnect>("Disconnect");
  type.Method<&IConnection::Send>("Send");
}

void TcpConnection::Describe(Engine::Class<TcpConnection, IConnection>& type) { type.Constructor<>(); }

TcpConnection::TcpConnection() : TcpConnection(Engine::AppNet::Context()) {}

TcpConnection::TcpConnection(Engine::NetContext& net) : net_(net) {
  // First subscriber: everyone else hears of a failure with the client closed.
  closeOnFailure_ = ConnectCompleted.Add([this](bool success) {
    if (!success) Disconnect();
  });
}

// Pending completions each hold a reference to this object, so it is destroyed only after they are
// gone.
TcpConnection::~TcpConnection() {
  if (client_) client_->Close();
}

// client_ is set while an attempt is still pending, so open_ is needed to tell an established
// connection from one in progress.
bool TcpConnection::Connected() const { return client_ && open_ && client_->IsOpen(); }

std::optional<Engine::IpAddress> TcpConnection::GetIPAddress(const std::string& host) {
  const std::vector<Engine::IpAddress> all = Engine::ResolveHost(host);
  if (all.empty()) return std::nullopt;
  for (const Engine::IpAddress& a : all)
    if (a.v6) return a;
  return all.front();
}

bool TcpConnection::Connect(const std::string& host, int port) {
  if (port < 0 || port > 65535) throw Engine::ArgumentError("port " + std::to_string(port) + " is out of range");
  // client_ stays set from a started attempt until Disconnect, so a second Connect is refused
  // during the attempt too.
  if (client_) {
    Engine::Log::Warning("TcpConnection is in use");
    return false;
  }
  std::optional<Engine::IpAddress> address;
  try {
    address = GetIPAddress(host);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("GetIPAddress ") + e.what());
    return false;
  }
  if (!address) return false;
  Engine::Ref<Engine::StreamSocket> client =
      Engine::MakeRef<Engine::StreamSocket>(net_, Engine::CompletionThread::Main);
  try {
    client->Open(*address, {kSocketBuffer, kSocketBuffer, kTimeoutMs, true});
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("TcpConnection.ConnectAsync ") + e.what());
    return false;
  }
  // Stored only after Open succeeds. Earlier exits leave the object idle and raise no event; the
  // false return is the whole report.
  client_ = client;
  open_ = false;
  const uint64_t generation = ++generation_;
  Engine::Ref<TcpConnection> self(this);
  client->Connect(*address, static_cast<uint16_t>(port),
                  [self, generation](const Engine::NetResult& r) { self->OnConnect(generation, r); });
  return true;
}

void TcpConnection::OnConnect(uint64_t generation, const Engine::NetResult& result) {
  if (generation != generation_) return;
  if (!result.Ok()) {
    Engine::Log::Warning("TcpConnection.ConnectAsync " + result.message);
    Fail();
    return;
  }
  if (!client_) {
    // Disconnected while the success was on its way: the connection never
    // stood for anyone, so it is a failed attempt.
    Engine::Log::Warning("TcpConnection.ConnectAsync the connection is closed");
    Fail();
    return;
  }
  // Set before the event so that handlers can already Send from inside it.
  open_ = true;
  try {
    ConnectCompleted.Raise(true);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string("TcpConnection.ConnectAsync ") + e.what());
    // The handler may have reconnected before throwing; the check keeps the new connection from
    // being failed for the old one.
    if (generation == generation_) Fail();
    return;
  }
  ReadNext(generation);
}

void TcpConnection::ReadNext(uint64_t generation) {
  if (generation != generation_) return;  // replaced from inside a handler
  if (!client_) {
    // Disconnected from inside a handler: the read loop ends as a failed read.
    Engine::Log::Warning("TcpConnection.ReadAsync the connection is closed");
    Fail();
    return;
  }
  Engine::Ref<TcpConnection> self(this);
  client_->Read(kReadChunk, kChunksPerFrame,
                [self, generation](const Engine::NetResult& r, std::vector<std::vector<uint8_t>>&& chunks) {
                  self->OnRead(generation, r, std::move(chunks));
                });
}

void TcpConnection::OnRead(uint64_t generation, const Engine::NetResult& result,
                           std::vector<std::vector<uint8_t>>&& chunks) {
  // A handler may release the last outside reference, so this one keeps the object alive until the
  // function returns.
  Engine::Ref<TcpConnection> keep(this);
  for (const std::vector<uint8_t>& chunk : chunks) {
    if (generation != generation_) return;
    // With an Ok result, control then reaches ReadNext, which finds no client and reports the end
    // once through Fail.
    if (!client_) break;  // disconnected by a handler: the rest of the batch is not delivered
    try {
      ReadCompleted.Raise(chunk);
    } catch (const std::exception& e) {
      Engine::Log::Warning(std::string("TcpConnection.ReadAsync ") + e.what());
      if (generation == generation_) Fail();
      return;
    }
  }
  if (generation != generation_) return;
  // An orderly close is reported without a warning, after the chunks that came with it have been
  // delivered.
  if (result.status == Engine::NetResult::Status::Closed) {
    Fail();
    return;
  }
  if (!result.Ok()) {
    Engine::Log::Warning("TcpConnection.ReadAsync " + result.message);
    Fail();
    return;
  }
  ReadNext(generation);
}

// The generation is left alone, so a pending connect or read still matches and reports the end.
// Abandon advances it first and thereby silences them.
void TcpConnection::Disconnect() {
  if (!client_) return;
  client_->Close();
  client_ = nullptr;
  open_ = false;
}

void TcpConnection::Abandon() {
  ++generation_;  // every completion still on its way is now a stale one
  Disconnect();
}

bool TcpConnection::Send(const std::vector<uint8_t>& data) { return SendOwned(std::vector<uint8_t>(data)); }

bool TcpConnection::SendOwned(std::vector<uint8_t>&& data) {
  // Refused before the move, so on false the caller's bytes are untouched.
  if (!Connected()) return false;
  Engine::Ref<TcpConnection> self(this);
  const uint64_t generation = generation_;
  client_->Write(std::move(data), [self, generation](const Engine::NetResult& r) { self->OnWrite(generation, r); });
  return true;
}

void TcpConnection::OnWrite(uint64_t generation, const Engine::NetResult& result) {
  if (generation != generation_) return;
  // A failed write is only logged. The end of a connection is reported from the connect and read
  // paths alone, which avoids announcing it twice.
  if (!result.Ok()) {
    Engine::Log::Warning("TcpConnection.WriteAsync " + result.message);
    return;
  }
  WriteCompleted.Raise();
}

}  // namespace Fenwrit::Network
