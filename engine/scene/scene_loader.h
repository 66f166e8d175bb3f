#pragma once
// Scenes and templates as JSON that a person can write:
//
//   {"objects": [{"name": "Main", "active": true, "layer": 0, "tag": "Untagged",
//                 "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                 "components": [{"class": "Drask.Main", "enabled": true,
//                                 "fields": {"pool_root": {"ref": "PoolRoot"}}}],
//                 "children": [...]}]}
//
// Components are named by class, stored fields by name; `{"ref": "A/B"}` names
// the object at that scene path (add "component": "Class" for one of its
// components) and `{"asset": "path"}` an asset, through the asset resolver.
// An unknown class or field, or a value of the wrong kind, is an IOError that
// names the file and the place. Fields are set before any Awake runs.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/reflect/class.h"

namespace Engine {

class Scene;
class SceneObject;
class Transform;

class SceneLoader {
 public:
  // Turns an asset reference of a scene file into an object, or throws.
  using AssetResolver = std::function<Value(const std::string& path, const ClassInfo* expected)>;
  static AssetResolver& Assets();

  // Reads the file's objects into the scene and starts their life cycle.
  static void LoadInto(const std::filesystem::path& file, Scene& scene);
  static void LoadTextInto(const std::string& text, const std::string& fileName, Scene& scene);
  // A template: the file's one root object, kept outside every scene.
  static SceneObject* LoadTemplate(const std::filesystem::path& file);
  static SceneObject* LoadTemplateText(const std::string& text, const std::string& fileName);
  // Reads a scene or template file as the loaders do and throws their errors,
  // but resolves no asset reference and starts no life cycle: what it made
  // goes at once. For tools that check content before it ships.
  static void Check(const std::string& text, const std::string& fileName);
  // A plain object from {"class": "Name", "fields": {...}} (settings assets and the like).
  static Ref<Object> LoadRecordText(const std::string& text, const std::string& fileName);
};

// A copy of the object and its children, with references inside the copied
// hierarchy pointing at the copies. Its life cycle starts once it is placed.
SceneObject* Instantiate(SceneObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
// Copies the stored fields of one object into another of the same class.
void CopyStoredFields(Object* from, Object* to);

}  // namespace Engine
