#pragma once
// Small value types of the socket layer that carry no platform type.

#include <cstdint>
#include <string>

namespace Engine {

// One resolved address as text ("127.0.0.1", "::1", "fe80::1%eth0").
struct IpAddress {
  std::string text;
  bool v6 = false;
};

// The outcome of one socket operation.
struct NetResult {
  enum class Status {
    Ok,
    Closed,   // the peer ended the stream in order (a read of 0 bytes)
    Aborted,  // the socket was closed locally while the operation was pending
    Failed,   // any other failure; `message` says which
  };
  Status status = Status::Ok;
  std::string message;

  bool Ok() const { return status == Status::Ok; }
};

}  // namespace Engine
