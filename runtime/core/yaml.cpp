/*
 * Turns indented text into a tree of nodes and back. Loading reads the file into the thread's
 * scratch buffer, repairs its UTF-8, strips and records each line's indentation, then adds one
 * node per non-empty line, starting from the node added last. Writing text walks the tree and uses
 * each node's recorded depth as its indentation, so the two directions share that number.
 */
#include "runtime/core/yaml.h"

#include <fmt/format.h>
#include <utf8.h>

#include <fstream>
#include <system_error>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "runtime/core/thread_buffer.h"

namespace {

using Node = YAML::Node;

void PreOrder(Node& node, std::string_view name, std::vector<Node*>& nodes) {
  if (node.Name == name) nodes.push_back(&node);
  for (auto& child : node.Children) PreOrder(*child, name, nodes);
}

// `trimmed` must already be trimmed, since only the node's own name is trimmed here.
Node* FindTrimmed(Node& node, const std::string& trimmed) {
  if (Engine::Trim(node.Name) == trimmed) return &node;
  for (auto& child : node.Children)
    if (Node* hit = FindTrimmed(*child, trimmed)) return hit;
  return nullptr;
}

// A single-quoted value: "'" opens a quote that ends on one of the next two
// lines (those lines are used up), "''" is an error line and empty, and a
// longer one loses its quotes.
std::string Unquote(std::string value, std::vector<std::string>& lines, size_t i, const std::string& key) {
  if (value == "'") {
    // Two further lines must exist even when the first of them closes the quote.
    if (i + 2 >= lines.size())
      throw Engine::ArgumentError(fmt::format("a quote opened on line {} of {} does not close", i, lines.size()));
    std::string& next = lines[i + 1];
    std::string& after = lines[i + 2];
    if (Engine::EndsWith(next, "'")) {
      // The opening quote and line break stay in the value and the closing quote is dropped.
      // Clearing a used line makes the main loop skip it, so it does not become a node as well.
      value = "'\n" + next.substr(0, next.size() - 1);
      next.clear();
    } else if (Engine::EndsWith(after, "'")) {
      value = "'\n" + next + "\n" + after.substr(0, after.size() - 1);
      next.clear();
      after.clear();
    } else {
      // Neither line closes the quote: the value is empty, and both lines are left to be read as
      // ordinary nodes.
      value.clear();
    }
    return value;
  }
  if (value == "''") {
    Engine::Log::Error(fmt::format("YAML val.Length <= 2{} line = {} content={}", key, i, lines[i]));
    return {};
  }
  return value.substr(1, value.size() - 2);
}

}  // namespace

Node* Node::Find(std::string_view name) { return FindTrimmed(*this, Engine::Trim(name)); }

void Node::Find(std::string_view name, std::vector<Node*>& nodes) { PreOrder(*this, name, nodes); }

void Node::CollectNames(std::vector<Node*>& into) {
  for (auto& child : Children) {
    const std::optional<std::string>& value = child->Value;
    if (child->Name == "m_Name" && value.has_value() && !Engine::Trim(value.value()).empty())
      into.push_back(child.get());
    child->CollectNames(into);
  }
}

// The list belongs to the node and is refilled by each call, so a reference from an earlier call
// sees the new contents. Its pointers are valid only while the tree lives.
const std::vector<Node*>& Node::AttributeForGenerateCode() {
  Attribute.clear();
  CollectNames(Attribute);
  return Attribute;
}

// Climbs until a parent is indented less, so equal depth makes a sibling: from a node at 4 under
// one at 2, adding at 2 passes both and lands beside the latter. The root has no parent and ends
// the climb at any depth.
Node* Node::AddNode(std::string key, std::optional<std::string> val, int currentDepth, std::string rootFileID,
                    std::string classId) {
  Node* parent = this;
  while (parent->Parent && currentDepth <= parent->depth) parent = parent->Parent;
  auto node = std::make_unique<Node>();
  node->Name = std::move(key);
  node->Value = std::move(val);
  node->depth = currentDepth;
  node->RootFileID = std::move(rootFileID);
  node->ClassId = std::move(classId);
  node->Parent = parent;
  // Children are held by pointer, so the returned address survives growth of the list.
  return parent->Children.emplace_back(std::move(node)).get();
}

std::unique_ptr<Node> YAML::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // With an error code, a path that cannot be examined gives null here instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0) return nullptr;
  ThreadBuffer::Buffer buffer = ThreadBuffer::GetBuffer();
  if (size > buffer->size())
    throw Engine::ArgumentError(
        fmt::format("{} holds {} bytes, more than the {} of the scratch buffer", path.string(), size, buffer->size()));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(buffer->data()), static_cast<std::streamsize>(size));
  // A short read must not pass, because the buffer may still hold bytes of an earlier file after
  // the part just read.
  if (static_cast<uintmax_t>(in.gcount()) != size) throw Engine::IOError("cannot read " + path.string());
  // Bytes that are not UTF-8 read as the replacement character, as a decoder would.
  std::string text;
  const auto* bytes = reinterpret_cast<const char*>(buffer->data());
  utf8::replace_invalid(bytes, bytes + size, std::back_inserter(text));
  return LoadFromString(text);
}

std::unique_ptr<Node> YAML::LoadFromString(std::string_view content) {
  std::vector<std::string> lines = Engine::Split(Engine::ReplaceAll(content, "\r\n", "\n"), '\n');
  std::vector<int> indents(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t blanks = lines[i].find_first_not_of(' ');
    // A line of blanks only is erased whole, and so skipped below.
    const size_t n = blanks == std::string::npos ? lines[i].size() : blanks;
    indents[i] = static_cast<int>(n);
    lines[i].erase(0, n);
  }

  auto root = std::make_unique<Node>();
  Node* current = root.get();
  std::string classId;  // pending: set by a header, given to the next node
  std::string fileId;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::string line = lines[i];
    std::string key = line;
    std::optional<std::string> value;
    if (const size_t colon = line.find(':'); colon != std::string::npos) {
      key = line.substr(0, colon);
      std::string text = line.substr(colon + 1);
      // A lone quote is both first and last character, so it reaches `Unquote` too.
      if (!text.empty() && text.front() == '\'' && text.back() == '\'') text = Unquote(std::move(text), lines, i, key);
      value = std::move(text);
    }
    if (const size_t amp = line.find('&'); amp != std::string::npos) {
      // The class id starts after the seven characters "--- !u!". For "--- !u!4 &100" the blank is
      // found at 8, which gives class id "4" and file id "100".
      const size_t blank = line.size() > 7 ? line.find(' ', 7) : std::string::npos;
      if (blank == std::string::npos)
        throw Engine::ArgumentError(fmt::format("header on line {} has no blank after its class id: {}", i, line));
      classId += line.substr(7, blank - 7);
      fileId = line.substr(amp + 1);
      current = current->AddNode(std::move(key), std::move(value), indents[i], "", "");
    } else {
      current = current->AddNode(std::move(key), std::move(value), indents[i], fileId, classId);
      // Only the first node after the header gets the class id; the file id stays for every node
      // up to the next header.
      classId.clear();
    }
  }
  return root;
}

// Braces are removed wherever they stand, so nested maps become flat. Blanks are kept: "{a: 1, b:
// 2}" gives the names "a" and " b" with the values " 1" and " 2". Text after a part's second colon
// is dropped.
std::map<std::string, Node> YAML::DeserializeValue(std::string_view value) {
  std::map<std::string, Node> out;
  if (value.find('{') == std::string_view::npos) return out;
  const std::string bare = Engine::ReplaceAll(Engine::ReplaceAll(value, "{", ""), "}", "");
  for (const std::string& part : Engine::Split(bare, ',')) {
    const std::vector<std::string> pieces = Engine::Split(part, ':');
    if (pieces.size() < 2) throw Engine::ArgumentError("no \":\" in \"" + part + "\"");
    Node node;
    node.Name = pieces[0];
    node.Value = pieces[1];
    if (!out.emplace(pieces[0], std::move(node)).second)
      throw Engine::ArgumentError("\"" + pieces[0] + "\" is given twice");
  }
  return out;
}

// The text is built in the member `outPut`, cleared first, and returned as a copy; the member
// keeps it until the next call.
std::string YAML::Deserialize(const Node* node) {
  outPut.clear();
  if (!node) {
    Engine::Log::Info("No Data");
    return outPut;
  }
  WriteChildren(*node);
  return outPut;
}

void YAML::WriteChildren(const Node& node) {
  for (const auto& child : node.Children) {
    outPut.append(static_cast<size_t>(child->depth), ' ');
    outPut += child->Name;
    if (const std::optional<std::string>& value = child->Value; value.has_value()) {
      outPut += ':';
      outPut += value.value();
    }
    outPut += '\n';
    WriteChildren(*child);
  }
}

void YAML::Write(const std::filesystem::path& path, std::string_view content) {
  std::error_code ec;
  // Removing a file that does not exist sets no error, so a first write passes.
  std::filesystem::remove(path, ec);
  if (ec) throw Engine::IOError("cannot replace " + path.string() + ": " + ec.message());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the stream, so the check after it also catches errors that appear only then.
  out.close();
  if (!out) throw Engine::IOError("cannot write " + path.string());
}
