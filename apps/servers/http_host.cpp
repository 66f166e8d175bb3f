#include "apps/servers/http_host.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/base/error.h"
#include "engine/base/files.h"

namespace Quillmere::Servers {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxHead = 64 * 1024;
constexpr size_t kMaxBody = 1024 * 1024;

// "1.2.3" as three numbers, or none.
std::optional<std::array<int, 3>> VersionOf(const std::string& text) {
  std::array<int, 3> v{};
  std::istringstream in(text);
  char dot1 = 0, dot2 = 0;
  if (!(in >> v[0] >> dot1 >> v[1] >> dot2 >> v[2]) || dot1 != '.' || dot2 != '.') return std::nullopt;
  in >> std::ws;
  if (!in.eof()) return std::nullopt;
  return v;
}

bool Complete(const fs::path& versionFolder) {
  std::error_code ec;
  for (const auto& platform : fs::directory_iterator(versionFolder / "Bundles", ec))
    if (fs::is_regular_file(platform.path() / "version_list", ec)) return true;
  return false;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SafeSegment(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of("/\\", 0) == std::string::npos &&
         s.find('\0') == std::string::npos;
}

// %XX decoding; false for a broken escape.
bool Decode(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    if (i + 2 >= in.size() || !std::isxdigit(static_cast<unsigned char>(in[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(in[i + 2])))
      return false;
    out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

}  // namespace

struct HttpHost::Link {
  Engine::Ref<Engine::StreamSocket> socket;
  std::string pending;
  bool closed = false;
};

std::string HttpHost::Decide(const fs::path& root, const std::string& stage, const std::string& body,
                             const std::string& patchBase) {
  nlohmann::ordered_json reply;
  const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("appVersion") || !request["appVersion"].is_string() ||
      !VersionOf(request["appVersion"].get<std::string>())) {
    reply["code"] = 1;
    reply["msg"] = "the request names no appVersion";
    return reply.dump();
  }
  const std::string appVersion = request["appVersion"].get<std::string>();
  std::string newest = appVersion;
  std::optional<std::array<int, 3>> best;
  std::error_code ec;
  const fs::path stageFolder = root / "quillmere" / stage;
  for (const auto& entry : fs::directory_iterator(stageFolder, ec)) {
    const std::string name = entry.path().filename().string();
    const auto v = VersionOf(name);
    if (!v || !entry.is_directory(ec) || !Complete(entry.path())) continue;
    if (!best || *v > *best) {
      best = v;
      newest = name;
    }
  }
  reply["code"] = 0;
  nlohmann::ordered_json data;
  data["hotfixTester"] = false;
  data["resVersion"] = newest;
  data["hotfixUrl"] = patchBase;
  if (auto text = Engine::ReadFile(stageFolder / "app.json")) {
    const nlohmann::json app = nlohmann::json::parse(*text, nullptr, false);
    if (app.is_object() && app.contains("updateUrl") && app["updateUrl"].is_string() && app.contains("minAppVersion") &&
        app["minAppVersion"].is_string()) {
      const auto minimum = VersionOf(app["minAppVersion"].get<std::string>());
      if (minimum && *VersionOf(appVersion) < *minimum) data["updateUrl"] = app["updateUrl"];
    }
  }
  reply["data"] = data;
  return reply.dump();
}

HttpHost::HttpHost(Engine::NetContext& net, Options options) : net_(net), options_(std::move(options)) {}

HttpHost::~HttpHost() {
  Stop();
  work_.WaitIdle();
}

void HttpHost::Start() {
  listener_ = Engine::MakeRef<Engine::TcpListener>(net_);
  listener_->Listen(options_.address, options_.port, 64);
  AcceptNext();
}

uint16_t HttpHost::Port() const { return listener_ ? listener_->LocalPort() : 0; }

std::string HttpHost::BaseUrl() const { return "http://" + options_.address + ":" + std::to_string(Port()); }

void HttpHost::Stop() {
  std::unordered_map<Link*, std::shared_ptr<Link>> links;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    links.swap(links_);
  }
  if (listener_) listener_->Close();
  for (auto& [raw, link] : links) link->socket->Close();
}

void HttpHost::AcceptNext() {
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
        counters_.connections.fetch_add(1);
        socket->Configure({0, 0, 0, true});
        ReadNext(link);
        AcceptNext();
      });
}

void HttpHost::ReadNext(const std::shared_ptr<Link>& link) {
  link->socket->Read(
      8192, 16,
      [this, link, token = work_.Start()](const Engine::NetResult& r, std::vector<std::vector<uint8_t>>&& chunks) {
        std::lock_guard lock(mutex_);
        if (link->closed || stopped_) return;
        for (const auto& chunk : chunks) link->pending.append(chunk.begin(), chunk.end());
        if (!Serve(link)) return;
        if (!r.Ok()) {
          Drop(link);
          return;
        }
        ReadNext(link);
      });
}

void HttpHost::Drop(const std::shared_ptr<Link>& link) {
  if (link->closed) return;
  link->closed = true;
  link->socket->Close();
  links_.erase(link.get());
}

void HttpHost::Answer(const std::shared_ptr<Link>& link, int status, const std::string& contentType,
                      const std::string& body, bool withBody, bool close) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  head += "Content-Type: " + contentType + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += close ? "Connection: close\r\n\r\n" : "\r\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  if (withBody) bytes.insert(bytes.end(), body.begin(), body.end());
  if (!close) {
    link->socket->Write(std::move(bytes), [](const Engine::NetResult&) {});
    return;
  }
  // The last answer of the link: closed once it has been written.
  link->closed = true;
  links_.erase(link.get());
  link->socket->Write(std::move(bytes), [socket = link->socket](const Engine::NetResult&) { socket->Close(); });
}

std::optional<fs::path> HttpHost::Resolve(const std::string& target) const {
  std::string path = target.substr(0, target.find('?'));
  std::string decoded;
  if (path.empty() || path[0] != '/' || !Decode(path, decoded)) return std::nullopt;
  fs::path relative;
  std::istringstream parts(decoded.substr(1));
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    if (!SafeSegment(part)) return std::nullopt;
    relative /= part;
  }
  if (relative.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path root = fs::canonical(options_.root, ec);
  if (ec) return std::nullopt;
  const fs::path file = fs::canonical(root / relative, ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // Also a link inside the root must not lead out of it.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end()) return std::nullopt;
  return file;
}

bool HttpHost::Serve(const std::shared_ptr<Link>& link) {
  for (;;) {
    const size_t headEnd = link->pending.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      if (link->pending.size() > kMaxHead) {
        Answer(link, 431, "text/plain", "header too large", true, true);
        return false;
      }
      return true;
    }
    std::istringstream head(link->pending.substr(0, headEnd));
    std::string requestLine;
    std::getline(head, requestLine);
    if (!requestLine.empty() && requestLine.back() == '\r') requestLine.pop_back();
    std::istringstream first(requestLine);
    std::string method, target, version;
    first >> method >> target >> version;
    if (method.empty() || target.empty() || version.rfind("HTTP/1.", 0) != 0) {
      Answer(link, 400, "text/plain", "bad request", true, true);
      return false;
    }
    size_t length = 0;
    bool close = version == "HTTP/1.0";
    std::string line;
    while (std::getline(head, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string name = Lower(line.substr(0, colon));
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      if (name == "content-length") {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9) {
          Answer(link, 400, "text/plain", "bad length", true, true);
          return false;
        }
        length = std::stoul(value);
      } else if (name == "transfer-encoding") {
        Answer(link, 411, "text/plain", "a length is required", true, true);
        return false;
      } else if (name == "connection") {
        close = Lower(value) == "close" ? true : Lower(value) == "keep-alive" ? false : close;
      }
    }
    if (length > kMaxBody) {
      Answer(link, 413, "text/plain", "too large", true, true);
      return false;
    }
    if (link->pending.size() < headEnd + 4 + length) return true;  // the body is still coming
    const std::string body = link->pending.substr(headEnd + 4, length);
    link->pending.erase(0, headEnd + 4 + length);
    counters_.requests.fetch_add(1);

    const std::string gate = "/vergate/";
    if (target.rfind(gate, 0) == 0) {
      const std::string stage = target.substr(gate.size());
      if (method != "POST" || !SafeSegment(stage)) {
        Answer(link, method != "POST" ? 405 : 404, "text/plain", "not a gate", true, close);
      } else {
        counters_.gateReplies.fetch_add(1);
        Answer(link, 200, "application/json", Decide(options_.root, stage, body, BaseUrl()), true, close);
      }
    } else if (method != "GET" && method != "HEAD") {
      Answer(link, 405, "text/plain", "only GET and HEAD", true, close);
    } else if (auto file = Resolve(target)) {
      auto bytes = Engine::ReadFile(*file);
      if (bytes)
        Answer(link, 200, "application/octet-stream", *bytes, method == "GET", close);
      else
        Answer(link, 404, "text/plain", "not found", method == "GET", close);
    } else {
      Answer(link, 404, "text/plain", "not found", method == "GET", close);
    }
    if (link->closed) return false;
  }
}

}  // namespace Quillmere::Servers
