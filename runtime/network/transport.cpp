#include "runtime/network/transport.h"

#include "engine/base/error.h"
#include "engine/net/app_net.h"
#include "engine/reflect/class.h"
#include "runtime/network/tcp_connection.h"
#include "runtime/network/wirrak_protocol.h"

namespace Fenwrit::Network {

void Transport::Describe(Engine::Class<Transport, Engine::Object>& type) {
  type.Constructor<>();
  type.Event<&Transport::ConnectCompleted>("ConnectCompleted");
  type.Event<&Transport::ReadCompleted>("ReadCompleted");
  type.Event<&Transport::ReuseFailed>("ReuseFailed");
  type.Method<&Transport::Connect>("Connect");
  type.Method<&Transport::Disconnect>("Disconnect");
  type.Method<&Transport::Send>("Send");
  type.Method<&Transport::Close>("Close");
}

Transport::Transport() : Transport(Engine::AppNet::Context()) {}

Transport::Transport(Engine::NetContext& net) {
  Engine::Ref<IConnection> connection = Engine::New<TcpConnection>(net);
  connection_ = connection;
  reuseProtocol_ = Engine::New<WirrakProtocol>(
      kReuseBufferSize, [connection](const std::vector<uint8_t>& bytes) { return connection->Send(bytes); });
  Subscribe();
}

Transport::Transport(Engine::Ref<IConnection> connection, Engine::Ref<IReuseProtocol> protocol)
    : connection_(std::move(connection)), reuseProtocol_(std::move(protocol)) {
  Subscribe();
}

Transport::~Transport() {
  subscriptions_.clear();
  if (connection_) connection_->Disconnect();
}

// The analyzer reads `Ref keep(this)` as a hint that `this` may be null.
// NOLINTBEGIN(clang-analyzer-core.NullDereference,clang-analyzer-core.CallAndMessage,clang-analyzer-core.NonNullParamChecker)
void Transport::Subscribe() {
  subscriptions_.push_back(reuseProtocol_->HandshakeCompleted.Add([this] { FlushSendStream(); }));
  subscriptions_.push_back(reuseProtocol_->ReuseFailed.Add([this] {
    Engine::Ref<Transport> keep(this);
    if (closed_) return;
    // The refusal ends the connection and the session with it: nothing more is
    // read from that socket, and nothing queued for the refused session
    // reaches the next one. What the script sends from here on is the new
    // session's, and its next Connect finds the connection free.
    connection_->Abandon();
    hasDataInSending_ = false;
    sendStream_->clear();
    ReuseFailed.Raise();
  }));
  subscriptions_.push_back(connection_->ConnectCompleted.Add([this](bool success) {
    Engine::Ref<Transport> keep(this);
    if (!reuseProtocol_) return;  // closed meanwhile
    hasDataInSending_ = false;
    reuseProtocol_->OnConnected(success, version_);
    if (!closed_) ConnectCompleted.Raise(success);
  }));
  subscriptions_.push_back(connection_->ReadCompleted.Add([this](const std::vector<uint8_t>& data) {
    Engine::Ref<Transport> keep(this);
    Engine::Ref<IReuseProtocol> protocol = reuseProtocol_;
    if (!protocol) return;
    std::optional<std::vector<uint8_t>> plain = protocol->ProcessRecvData(data);
    if (plain && !closed_) ReadCompleted.Raise(*plain);
  }));
  subscriptions_.push_back(connection_->WriteCompleted.Add([this] {
    hasDataInSending_ = false;
    FlushSendStream();
  }));
}
// NOLINTEND(clang-analyzer-core.NullDereference,clang-analyzer-core.CallAndMessage,clang-analyzer-core.NonNullParamChecker)

bool Transport::Connect(const std::string& host, int port, const std::string& version) {
  if (port < 0 || port > 65535) throw Engine::ArgumentError("port " + std::to_string(port) + " is out of range");
  if (closed_) return false;
  version_ = version;
  return connection_->Connect(host, port);
}

void Transport::Disconnect() {
  if (connection_) connection_->Disconnect();
}

void Transport::Send(const std::vector<uint8_t>& data) {
  if (!sendStream_) return;
  sendStream_->insert(sendStream_->end(), data.begin(), data.end());
  FlushSendStream();
}

void Transport::FlushSendStream() {
  if (closed_ || hasDataInSending_ || !connection_->Connected() || !reuseProtocol_->Handshaked() || !sendStream_ ||
      sendStream_->empty())
    return;
  std::vector<uint8_t> out = reuseProtocol_->ProcessSendData(*sendStream_);
  // Emptied, not given away: its room serves the next burst without growing again.
  sendStream_->clear();
  hasDataInSending_ = true;
  // The result does not matter: what fails to leave is in the history ring and
  // goes again when the session resumes.
  connection_->SendOwned(std::move(out));
}

void Transport::Close() {
  if (closed_) return;
  closed_ = true;
  subscriptions_.clear();
  if (connection_) connection_->Disconnect();
  connection_ = nullptr;
  sendStream_.reset();
}

}  // namespace Fenwrit::Network
