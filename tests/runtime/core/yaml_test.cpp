/*
 * Checks the reader and writer for scene files. LoadFromString turns each line into a node under
 * an unnamed root, nested by indentation, and a header line passes its ids to the node that
 * follows. Despite its name, Deserialize goes the other way and writes a tree back as text. Load
 * reads a file through the thread's scratch buffer, whose size limits the file.
 */
#include "runtime/core/yaml.h"

#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/files.h"
#include "runtime/core/thread_buffer.h"
#include "runtime/core/yaml_class_id_reference.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr const char* kHero =
    "--- !u!4 &100\n"
    "Transform:\n"
    "  m_Name: Hero\n";

TEST(SceneFile, AHeaderGivesItsIdsToTheNextNodeAndLinesNestByIndentation) {
  Tests::LogCapture log;
  auto root = YAML::LoadFromString(kHero);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->depth, 0);
  EXPECT_EQ(root->Name, "");
  ASSERT_EQ(root->Children.size(), 2u);

  const YAML::Node& header = *root->Children[0];
  EXPECT_EQ(header.Name, "--- !u!4 &100");
  // A line without a colon has no Value, whereas "Transform:" has one that is set but empty. The
  // round trip below has to keep the two apart.
  EXPECT_FALSE(header.Value);
  EXPECT_EQ(header.ClassId, "");
  EXPECT_EQ(header.RootFileID, "");

  const YAML::Node& transform = *root->Children[1];
  EXPECT_EQ(transform.Name, "Transform");
  EXPECT_EQ(transform.Value, "");
  EXPECT_EQ(transform.ClassId, "4");
  EXPECT_EQ(transform.RootFileID, "100");
  ASSERT_EQ(transform.Children.size(), 1u);

  const YAML::Node& name = *transform.Children[0];
  // The value is everything after the colon, with its leading blank, so that writing it back gives
  // the same line.
  EXPECT_EQ(name.Value, " Hero");
  // Depth counts the blanks before the name, not the levels of nesting: this node is one level
  // below Transform but has depth 2.
  EXPECT_EQ(name.depth, 2);
  // The file id is handed down to nested nodes, while the class id stays with the node right after
  // the header.
  EXPECT_EQ(name.RootFileID, "100");
  EXPECT_EQ(name.ClassId, "");
  EXPECT_EQ(name.Parent, &transform);

  YAML writer;
  EXPECT_EQ(writer.Deserialize(root.get()), kHero);
  EXPECT_EQ(writer.outPut, kHero);
}

TEST(SceneFile, ShallowerLinesClimbToTheNearestLessIndentedAncestor) {
  auto root = YAML::LoadFromString(
      "a:\r\n"
      "  b:\r\n"
      "    c: 1\r\n"
      "\r\n"
      "  d: 2\r\n"
      "e: 3\r\n");
  ASSERT_EQ(root->Children.size(), 2u);
  const YAML::Node& a = *root->Children[0];
  // The line of d has indentation 2. Coming after c at 4, it climbs past c and past b, which is at
  // 2 itself, and lands under a.
  ASSERT_EQ(a.Children.size(), 2u);
  EXPECT_EQ(a.Children[0]->Children[0]->Name, "c");
  EXPECT_EQ(a.Children[1]->Name, "d");
  EXPECT_EQ(root->Children[1]->Value, " 3");
  YAML writer;
  EXPECT_EQ(writer.Deserialize(root.get()), "a:\n  b:\n    c: 1\n  d: 2\ne: 3\n") << "the empty line is dropped";
}

TEST(SceneFile, QuotedValuesLoseTheirQuotesAndMayRunOverTwoLines) {
  Tests::LogCapture log;
  // The two quotes alone are only two characters long, so the line is reported, with its index
  // counted from zero, and its value becomes empty.
  log.Expect(R"(YAML val\.Length <= 2empty line = 1 content=empty:'')");
  auto root = YAML::LoadFromString(
      "quoted:'text'\n"
      "empty:''\n"
      "spaced: 'kept'\n"
      "one:'\n"
      "  first'\n"
      "two:'\n"
      "  first\n"
      "  second'\n"
      "open:'\n"
      "a\n"
      "b\n"
      "last: 1\n");
  std::vector<std::string> names, values;
  for (const auto& child : root->Children) {
    names.push_back(child->Name);
    // The marker tells a missing value from an empty one: open has an empty value, while a and b
    // have none.
    values.push_back(child->Value.value_or("<none>"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"quoted", "empty", "spaced", "one", "two", "open", "a", "b", "last"}));
  // Quotes are removed only when they follow the colon directly, so the value of spaced stays as
  // written. A value that runs on keeps its opening quote, and its further lines lose their
  // indentation and the closing quote. As open finds no closing quote in the two lines after it,
  // those lines become nodes of their own.
  EXPECT_EQ(values, (std::vector<std::string>{"text", "", " 'kept'", "'\nfirst", "'\nfirst\nsecond", "", "<none>",
                                              "<none>", " 1"}));
  EXPECT_TRUE(log.Contains("YAML val.Length <= 2"));
}

TEST(SceneFile, MalformedLinesAreErrorsNeverReadsPastTheText) {
  // An opened quote looks up to two lines ahead, so it needs two lines after it; the empty piece
  // behind a final line break counts as one of them.
  const char* bad[] = {
      "--- &1\n",         // header shorter than its class id
      "--- !u!4&100\n",   // no blank after the class id
      "x: A&B\n",         // any "&" makes a header
      "a: 1\nquote:'\n",  // quote on the second-to-last line
      "quote:'",          // on the last line
  };
  for (const char* text : bad) EXPECT_THROW(YAML::LoadFromString(text), Engine::ArgumentError) << text;
  EXPECT_EQ(YAML::LoadFromString("")->Children.size(), 0u);
}

TEST(SceneFile, FindComparesTrimmedNamesAndCollectingFindExactOnes) {
  auto root = YAML::LoadFromString(std::string(kHero) + "  m_Name:   \n  Child:\n    m_Name: Sword\n");
  // The first match in file order wins, here the Hero line, although two more nodes have this
  // name.
  YAML::Node* hero = root->Find("  m_Name ");
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->Value, " Hero");
  EXPECT_EQ(root->Find("nothing"), nullptr);

  std::vector<YAML::Node*> exact;
  root->Find(" m_Name", exact);
  EXPECT_TRUE(exact.empty());
  root->Find("m_Name", exact);
  // The two filled names and the blank one. This form compares names as they stand, which is why
  // the leading blank above matched nothing.
  EXPECT_EQ(exact.size(), 3u);

  const auto& names = root->AttributeForGenerateCode();
  ASSERT_EQ(names.size(), 2u) << "the blank one is skipped";
  EXPECT_EQ(names[0]->Value, " Hero");
  EXPECT_EQ(names[1]->Value, " Sword");
  EXPECT_EQ(root->AttributeForGenerateCode().size(), 2u) << "a second call starts afresh";
}

TEST(SceneFile, InlineMapsSplitIntoNamedNodes) {
  auto map = YAML::DeserializeValue("{fileID: 100, guid: abc}");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("fileID").Value, " 100");
  // The split at the comma keeps the blank after it, so callers must ask for the key with that
  // blank.
  EXPECT_EQ(map.at(" guid").Name, " guid");
  EXPECT_TRUE(YAML::DeserializeValue("plain").empty());
  EXPECT_THROW(YAML::DeserializeValue("{a: 1, b}"), Engine::ArgumentError);
  // There is no blank after the comma on purpose: " a" would be a different key and not a
  // duplicate.
  EXPECT_THROW(YAML::DeserializeValue("{a: 1,a: 2}"), Engine::ArgumentError);
}

TEST(SceneFile, FilesRoundTripThroughTheScratchBuffer) {
  Tests::LogCapture log;
  Tests::TempFolder folder;
  EXPECT_EQ(YAML::Load(folder / "missing.prefab"), nullptr);
  // An empty file gives null like a missing one, although LoadFromString gives an empty root for
  // empty text.
  EXPECT_EQ(YAML::Load(folder.Write("empty.prefab", "")), nullptr);

  auto root = YAML::Load(folder.Write("hero.prefab", kHero));
  ASSERT_TRUE(root);
  YAML writer;
  const std::string out = folder / "out.prefab";
  folder.Write("out.prefab", "an older, longer file that must go");
  writer.Write(out, writer.Deserialize(root.get()));
  EXPECT_EQ(Engine::ReadFile(out), kHero);

  // The buffer is reused: a shorter file after a longer one reads only its own bytes.
  auto small = YAML::Load(folder.Write("small.prefab", "a: 1\n"));
  ASSERT_EQ(small->Children.size(), 1u);
  EXPECT_EQ(small->Children[0]->Value, " 1");

  // The limit is inclusive: one byte more than the buffer is refused, and a file of exactly its
  // size, loaded next, still fits.
  EXPECT_THROW(YAML::Load(folder.Write("huge.prefab", std::string(ThreadBuffer::kBufferSize + 1, 'a'))),
               Engine::ArgumentError);
  EXPECT_TRUE(YAML::Load(folder.Write("full.prefab", std::string(ThreadBuffer::kBufferSize, 'a'))));
  EXPECT_THROW(writer.Write(folder / "no/such/folder/x.prefab", "x"), Engine::IOError);

  // A null node is not an error for the writer: it returns empty text and logs that there is no
  // data.
  EXPECT_EQ(writer.Deserialize(nullptr), "");
  EXPECT_TRUE(log.Contains("^No Data$"));
  // The loads above left this thread a buffer, and there is no fixture here to release it.
  ThreadBuffer::DestroyAllBuffer();
}

TEST(SceneFile, ClassIdsByTheirDecimalText) {
  EXPECT_EQ(YAMLClassIDReference::GetClassIDReference("4"), "Transform");
  EXPECT_EQ(YAMLClassIDReference::GetClassIDReference("20"), "Camera");
  EXPECT_EQ(YAMLClassIDReference::GetClassIDReference("82"), "AudioSource");
  // An id that is not in the table, like an empty one, gives the text None and no error.
  EXPECT_EQ(YAMLClassIDReference::GetClassIDReference("99999"), "None");
  EXPECT_EQ(YAMLClassIDReference::GetClassIDReference(""), "None");
}

}  // namespace
