#pragma once
// Private to engine/net's .cpp files: the platform objects behind a NetContext.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <thread>
#include <vector>

#include "engine/net/net_context.h"

namespace Engine {

struct NetContext::Impl {
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
  std::vector<std::thread> threads;
};

}  // namespace Engine
