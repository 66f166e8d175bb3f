/*
 * Runs one synchronous lookup on an io_context of its own, so it needs neither a NetContext nor
 * its pool threads.
 */
#include "engine/net/host_resolver.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <string>

#include "engine/base/error.h"

namespace Engine {

std::vector<IpAddress> ResolveHost(std::string_view host) {
  namespace ip = boost::asio::ip;
  boost::asio::io_context io;
  ip::tcp::resolver resolver(io);
  boost::system::error_code ec;
  // The service "0" only fills the port, which is dropped below.
  const auto results = resolver.resolve(std::string(host), "0", ip::resolver_base::flags(), ec);
  if (ec) throw IOError("cannot resolve '" + std::string(host) + "': " + ec.message());
  std::vector<IpAddress> addresses;
  for (const auto& entry : results) {
    const ip::address a = entry.endpoint().address();
    IpAddress item{a.to_string(), a.is_v6()};
    const bool seen =
        std::any_of(addresses.begin(), addresses.end(), [&](const IpAddress& x) { return x.text == item.text; });
    if (!seen) addresses.push_back(std::move(item));
  }
  return addresses;
}

}  // namespace Engine
