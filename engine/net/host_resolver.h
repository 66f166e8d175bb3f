#pragma once
// Blocking host-name resolution for the callers that resolve on their own
// thread (the game-server connection and the script socket driver both resolve
// on the main thread and block it, once per connect or once per host).

#include <string_view>
#include <vector>

#include "engine/net/net_types.h"

namespace Engine {

// Every address of `host` (a name or a literal address), in the platform's
// order, duplicates removed. Throws IOError when the platform cannot resolve it.
std::vector<IpAddress> ResolveHost(std::string_view host);

}  // namespace Engine
