#pragma once
// Reads and writes the engine's text-serialized scene and template files, for
// the tools that collect object names for code generation. Not a YAML parser:
// a line-based reader that nests lines by their indentation in spaces, with
// document headers ("--- !u!4 &100") and single-quoted values. Nothing at run
// time calls it, and scripts do not see it. A YAML and its trees belong to one
// thread.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class YAML {
 public:
  class Node {
   public:
    std::string ClassId;               // class id of the document this node opens (first node after a header)
    std::string RootFileID;            // file id of the node's document
    std::string Name;                  // the line's text before its first ":", or the whole line
    std::optional<std::string> Value;  // the text after the first ":" as written; none without ":"
    Node* Parent = nullptr;            // none for the root
    std::vector<std::unique_ptr<Node>> Children;  // owned, in file order
    int depth = 0;                                // indentation in spaces

    // First node in pre-order, this one included, whose trimmed name is the
    // trimmed `name`.
    Node* Find(std::string_view name);
    // Appends every node of the subtree, in pre-order, named exactly `name`.
    void Find(std::string_view name, std::vector<Node*>& nodes);
    // The descendants, in pre-order, named exactly "m_Name" with a value that
    // is not blank.
    const std::vector<Node*>& AttributeForGenerateCode();
    // Appends a node at `currentDepth` under the nearest ancestor (this node
    // included) indented less, or the root; returns it.
    Node* AddNode(std::string key, std::optional<std::string> val, int currentDepth, std::string RootFileID,
                  std::string ClassId);
    void Parse() {}

   private:
    void CollectNames(std::vector<Node*>& into);
    std::vector<Node*> Attribute;
  };

  // None when the file is missing or empty. The file goes through the calling
  // thread's scratch buffer; one larger than it is an argument error.
  static std::unique_ptr<Node> Load(const std::filesystem::path& path);
  // The root: depth 0, no name or value, the top-level lines as children.
  // Throws ArgumentError for a header without a blank after its class id and
  // for a quote opened on one of the last two lines.
  static std::unique_ptr<Node> LoadFromString(std::string_view content);
  // "{a: 1, b: 2}" as nodes by name; empty without "{". Throws ArgumentError
  // for a part without ":" and for a repeated name.
  static std::map<std::string, Node> DeserializeValue(std::string_view value);

  // The text of the node's descendants, one line each; the node itself is not
  // written. A null node logs "No Data" and gives nothing.
  std::string Deserialize(const Node* node);
  // Replaces the file with `content`, UTF-8 without a byte-order mark.
  // Throws IOError.
  void Write(const std::filesystem::path& path, std::string_view content);

  std::string outPut;

 private:
  void WriteChildren(const Node& node);
};
