// The life of scene objects and components: order of the callbacks,
// destruction from inside callbacks, frame steps, kept objects.

#include <gtest/gtest.h>

#include "engine/reflect/registry.h"
#include "engine/scene/application.h"
#include "engine/scene/register.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "tests/support/log_capture.h"

namespace {

// Drives scene objects through an Application by hand and compares the callbacks they receive with
// an expected sequence. Recorder's callbacks go through Note into the journal that this pointer
// names; the fixture owns the journal and joins it into one string for the tests to compare. The
// pointer is global because the engine creates the components, from AddComponent, scene text or a
// template copy, and so cannot hand them the fixture. It must be set before a Recorder runs and
// cleared before the journal goes.
std::vector<std::string>* gJournal = nullptr;

// Without a journal the note is dropped, so a callback that comes while the fixture is being torn
// down does no harm.
void Note(const std::string& s) {
  if (gJournal) gJournal->push_back(s);
}

class Recorder : public Engine::Component {
 public:
  // The names given here are the ones the tests use as text: "Test.Recorder" in scene files,
  // "tagName" and "other" as fields, "Ping" for SendMessage and Invoke. destroySelfInUpdate is not
  // described, so the tests set it from C++.
  static void Describe(Engine::Class<Recorder, Engine::Component>& type) {
    type.Name("Test", "Recorder");
    type.Field<&Recorder::tagName>("tagName");
    type.Field<&Recorder::other>("other");
    type.Method<&Recorder::Ping>("Ping");
  }
  // Read at each callback, so a change shows from the next note on. On an active object Awake has
  // already run when AddComponent returns, and is noted under "r" whatever is assigned afterwards.
  std::string tagName = "r";
  Engine::Handle<Engine::SceneObject> other;
  bool destroySelfInUpdate = false;
  void Ping() { Note(tagName + ".Ping"); }

 protected:
  void Awake() override { Note(tagName + ".Awake"); }
  void OnEnable() override { Note(tagName + ".OnEnable"); }
  void Start() override { Note(tagName + ".Start"); }
  void Update() override {
    Note(tagName + ".Update");
    // The object goes while its own Update is still on the stack, so this must stay the last
    // statement: no member may be touched after it.
    if (destroySelfInUpdate) Engine::Application::Current().DestroyImmediate(sceneObject());
  }
  void OnDisable() override { Note(tagName + ".OnDisable"); }
  void OnDestroy() override { Note(tagName + ".OnDestroy"); }
};

// Overrides no frame step: it must never join the frame loop's lists.
class Quiet : public Engine::Component {
 public:
  static void Describe(Engine::Class<Quiet, Engine::Component>& type) { type.Name("Test", "Quiet"); }
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    gJournal = &journal_;
    Engine::RegisterSceneClasses(Engine::Registry::Current());
    Engine::Registry::Current().Register<Recorder>();
    Engine::Registry::Current().Register<Quiet>();
  }
  // Runs before the members are destroyed, so callbacks from the application's own teardown are
  // not noted.
  ~SceneTest() override { gJournal = nullptr; }
  // Joins the notes with single spaces; an empty string means that no callback has run. Nothing is
  // cleared, so a later call returns the earlier notes too.
  std::string Journal() const {
    std::string out;
    for (const auto& s : journal_) out += (out.empty() ? "" : " ") + s;
    return out;
  }

  // Members are destroyed in reverse order: the application goes first, while the journal and the
  // log capture still stand.
  Tests::LogCapture log_;
  std::vector<std::string> journal_;
  Engine::Application app_;
};

TEST_F(SceneTest, CallbacksComeInLifeCycleOrder) {
  auto* o = Engine::SceneObject::Create("a");
  auto* r = o->AddComponent<Recorder>();
  EXPECT_EQ(Journal(), "r.Awake r.OnEnable");
  app_.Frame(0.1);
  app_.Frame(0.1);
  // Switching off and on again notes OnDisable and OnEnable at once, but no second Awake or Start.
  o->SetActive(false);
  o->SetActive(true);
  // Destroy only marks the component: it still gets the third frame's Update, and then OnDisable
  // and OnDestroy.
  app_.Destroy(r);
  app_.Frame(0.1);
  EXPECT_EQ(Journal(),
            "r.Awake r.OnEnable r.Start r.Update r.Update r.OnDisable r.OnEnable r.Update r.OnDisable r.OnDestroy");
}

TEST_F(SceneTest, ACallbackMayDestroyItsOwnObject) {
  auto* o = Engine::SceneObject::Create("a");
  auto* r = o->AddComponent<Recorder>();
  r->destroySelfInUpdate = true;
  // The first frame destroys the component, so r must not be used after it; the handle can still
  // be asked. The second frame shows that no further Update comes.
  Engine::Handle<Recorder> h(r);
  app_.Frame(0.1);
  app_.Frame(0.1);
  EXPECT_FALSE(h);
  EXPECT_EQ(Journal(), "r.Awake r.OnEnable r.Start r.Update r.OnDisable r.OnDestroy");
}

TEST_F(SceneTest, DeferredDestructionWaitsForTheEndOfTheFrame) {
  auto* o = Engine::SceneObject::Create("a");
  Engine::Handle<Engine::SceneObject> h(o);
  app_.Destroy(o);
  EXPECT_TRUE(h);
  app_.Frame(0.1);
  EXPECT_FALSE(h);
  // Going through a handle whose object is gone throws instead of reading the dead object.
  EXPECT_THROW(h->name(), Engine::MissingObjectError);
}

TEST_F(SceneTest, InactiveParentsKeepChildrenFromRunning) {
  auto* parent = Engine::SceneObject::Create("p");
  parent->SetActive(false);
  auto* child = Engine::SceneObject::Create("c");
  child->transform()->SetParent(parent->transform());
  // Under an inactive parent Awake is held back, so the new name is in place before the first
  // note: the journal later reads "c.Awake", not "r.Awake".
  child->AddComponent<Recorder>()->tagName = "c";
  EXPECT_EQ(Journal(), "");
  parent->SetActive(true);
  EXPECT_EQ(Journal(), "c.Awake c.OnEnable");
}

TEST_F(SceneTest, ComponentsWithoutAFrameStepCostNothingInTheFrame) {
  for (int i = 0; i < 100; ++i) Engine::SceneObject::Create("q")->AddComponent<Quiet>();
  // The mask belongs to the type, not to an instance: zero means that it overrides no step. No
  // frame is run here; the masks alone are checked.
  EXPECT_EQ(Engine::TypeOf<Quiet>().stepMask, 0u);
  EXPECT_NE(Engine::TypeOf<Recorder>().stepMask & Engine::kStepUpdate, 0u);
}

TEST_F(SceneTest, KeptObjectsSurviveASceneChange) {
  Engine::Scene* first = app_.CreateScene("first");
  // Made active before the two objects are created, so that both belong to it and unloading would
  // take both but for DontDestroyOnLoad.
  app_.SetActiveScene(first);
  auto* kept = Engine::SceneObject::Create("kept");
  auto* gone = Engine::SceneObject::Create("gone");
  app_.DontDestroyOnLoad(kept);
  Engine::Handle<Engine::SceneObject> k(kept), g(gone);
  app_.UnloadScene(first);
  EXPECT_TRUE(k);
  EXPECT_FALSE(g);
}

TEST_F(SceneTest, CallsByNameReachEveryComponentAndWaitWhenDelayed) {
  auto* o = Engine::SceneObject::Create("a");
  o->AddComponent<Recorder>()->tagName = "x";
  o->SendMessage("Ping");
  // SendMessage has already called Ping once. The delay of 0.5 is reached exactly by two frames of
  // 0.25, so the second call is due when the time is reached, not only once it is passed.
  o->GetComponent<Recorder>()->Invoke("Ping", 0.5f);
  app_.Frame(0.25);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "x.Ping"), 1);
  app_.Frame(0.25);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "x.Ping"), 2);
  log_.Expect("SendMessage Nothing has no receiver");
  o->SendMessage("Nothing");
}

TEST_F(SceneTest, ScenesFromFilesSetFieldsBeforeAwakeAndResolveReferences) {
  Engine::Scene* scene = app_.CreateScene("s");
  // The reference "A/B" names a child that stands later in the text than the field, so it can only
  // be resolved once the objects exist. The note "a.Awake" rather than "r.Awake" shows that fields
  // are set first.
  Engine::SceneLoader::LoadTextInto(R"({"objects": [
      {"name": "A", "position": [1, 2, 3],
       "components": [{"class": "Test.Recorder", "fields": {"tagName": "a", "other": {"ref": "A/B"}}}],
       "children": [{"name": "B", "active": false}]}]})",
                                    "s.scene", *scene);
  ASSERT_EQ(scene->rootCount(), 1);
  Engine::SceneObject* a = scene->GetRootGameObjects()[0];
  EXPECT_EQ(Journal(), "a.Awake a.OnEnable");
  auto* r = a->GetComponent<Recorder>();
  ASSERT_TRUE(r->other);
  EXPECT_EQ(r->other->name(), "B");
  EXPECT_FLOAT_EQ(a->transform()->position().y, 2);
}

TEST_F(SceneTest, MalformedScenesNameTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Each expected text is searched for within the message, so a case may give only its telling
  // part. The layers 32 and -1 lie just outside the range, 1e20 is a valid double but no layer,
  // and 1e400 overflows a double and so fails in the parser already.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
       "s.scene: objects[0] 'A'.components[0]: unknown component class 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Test.Recorder", "fields": {"zzz": 1}}]}]})",
       "unknown field 'zzz'"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Test.Recorder", "fields": {"other": {"ref": "X"}}}]}]})",
       "no object at 'X'"},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})", "'A'.position: expected an array of three numbers"},
      {R"({"objects": [)", "s.scene: byte"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Engine.Transform"}]}]})",
       "s.scene: objects[0] 'A'.components[0]: AddComponent: a scene object has exactly one transform"},
      // Members of the wrong kind, and numbers no double or layer holds.
      {R"({"objects": [{"name": 5}]})", "s.scene: objects[0].name: expected a string"},
      {R"({"objects": [{"name": "A", "active": "yes"}]})", "s.scene: objects[0] 'A'.active: expected a boolean"},
      {R"({"objects": [{"name": "A", "tag": 3}]})", "s.scene: objects[0] 'A'.tag: expected a string"},
      {R"({"objects": [{"name": "A", "layer": 1e20}]})",
       "s.scene: objects[0] 'A'.layer: expected a layer from 0 to 31"},
      {R"({"objects": [{"name": "A", "layer": 32}]})", "'A'.layer: expected a layer from 0 to 31"},
      {R"({"objects": [{"name": "A", "layer": -1}]})", "'A'.layer: expected a layer from 0 to 31"},
      {R"({"objects": [{"name": "A", "components": [7]}]})",
       "s.scene: objects[0] 'A'.components[0]: expected an object"},
      {R"({"objects": [{"name": "A", "components": [{"class": 7}]}]})",
       "s.scene: objects[0] 'A'.components[0].class: expected a class name"},
      {R"({"objects": [{"name": "A", "components": [{"class": "Test.Recorder", "enabled": 1}]}]})",
       "s.scene: objects[0] 'A'.components[0].enabled: expected a boolean"},
      {R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "s.scene: malformed JSON: "},
  };
  for (const Case& c : cases) {
    // A tool's check meets the same error as the loader.
    try {
      Engine::SceneLoader::Check(c.text, "s.scene");
      ADD_FAILURE() << "the check passed " << c.text;
    } catch (const Engine::IOError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
    // A fresh scene for each case, so the root count below speaks of this load alone.
    Engine::Scene* scene = app_.CreateScene("s");
    try {
      Engine::SceneLoader::LoadTextInto(c.text, "s.scene", *scene);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Engine::IOError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
    // A failed load leaves no half-built objects, even where 'A' was well formed up to the error,
    // and no component was woken on the way.
    EXPECT_EQ(scene->rootCount(), 0);
    EXPECT_EQ(Journal(), "");
  }
}

TEST_F(SceneTest, ACheckReadsAWholeSceneButStartsNothingAndLeavesNothing) {
  Engine::Scene* scene = app_.CreateScene("s");
  app_.SetActiveScene(scene);
  // The reference to "B" points forward in the text and is accepted. The asset name passes
  // although nothing provides it: a check does not look assets up.
  Engine::SceneLoader::Check(R"({"objects": [
      {"name": "A", "components": [{"class": "Test.Recorder", "fields": {"other": {"ref": "B"}}}]},
      {"name": "B", "components": [{"class": "Test.Recorder", "fields": {"other": {"asset": "Not/Resolved"}}}]}]})",
                             "s.scene");
  // A frame is run so that anything the check had left behind would have its chance to start and
  // be noted.
  app_.Frame(0.02);
  EXPECT_EQ(Journal(), "");
  EXPECT_EQ(scene->rootCount(), 0);
  EXPECT_EQ(Engine::SceneObject::Find("A"), nullptr);
}

TEST_F(SceneTest, CopiesOfTemplatesPointAtTheirOwnInnerObjects) {
  Engine::SceneObject* tmpl = Engine::SceneLoader::LoadTemplateText(R"({"name": "T",
      "components": [{"class": "Test.Recorder", "fields": {"tagName": "t", "other": {"ref": "T/Inner"}}}],
      "children": [{"name": "Inner"}]})",
                                                                    "t.prefab");
  EXPECT_EQ(Journal(), "");  // templates never run
  Engine::SceneObject* copy = Engine::Instantiate(tmpl);
  EXPECT_EQ(Journal(), "t.Awake t.OnEnable");
  auto* r = copy->GetComponent<Recorder>();
  ASSERT_TRUE(r->other);
  // The field was set to the template's own Inner, and copying turns it to the copy's. Left as it
  // was, every copy would share the template's inner object.
  EXPECT_EQ(r->other.Get(), copy->transform()->Find("Inner")->sceneObject());
  EXPECT_NE(r->other.Get(), tmpl->transform()->Find("Inner")->sceneObject());
}

}  // namespace
