#pragma once
// Stand-in for the mobile analytics and messaging SDK, behind the narrow
// interface a device build implements. The dependency check answers later on
// the stand-in's own thread; logged events go into a journal as JSON and are
// never sent. Messaging tokens and messages arrive only when a test delivers
// them. Any thread may call.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace Engine::Vendors {

class MobileAnalytics {
 public:
  struct Parameter {
    std::string name;
    std::variant<std::string, double> value;
  };
  using CheckDone = std::function<void(const std::string& status)>;
  using TokenHandler = std::function<void(const std::string& sender, const std::string& token)>;
  using MessageHandler = std::function<void(const std::string& sender, const std::string& from)>;
  static constexpr const char* kAvailable = "Available";

  // The running Application's stand-in, made on first use. Main thread.
  static MobileAnalytics& Current();

  // Checks (and repairs) the SDK's dependencies; `done` runs on the SDK's thread.
  void CheckAndFixDependenciesAsync(CheckDone done);
  void LogEvent(const std::string& name, const std::vector<Parameter>& parameters = {});
  void SubscribeTokenReceived(TokenHandler handler);
  void SubscribeMessageReceived(MessageHandler handler);

  // For tests and tools.
  void SetDependencyStatus(std::string status);
  void DeliverToken(std::string token);
  void DeliverMessage(std::string from);
  size_t HandlerCount() const;
  // {"name": ..., "parameters": {...}} per logged event, in order.
  std::vector<std::string> Journal() const;
  void WaitIdle();

  struct State;
  explicit MobileAnalytics(State* state) : state_(state) {}

 private:
  State* state_;
};

}  // namespace Engine::Vendors
