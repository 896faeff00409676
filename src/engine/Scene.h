#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: a name and its ordered root objects, which it owns. Made by
// the engine when SceneManager loads a registered scene, and destroyed (with its
// objects) when the next one loads. The persistent scene "DontDestroyOnLoad"
// holds the objects that survive loads and lives as long as the engine.
class Scene {
  public:
    explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    // Distinct for every scene the engine made.
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    size_t rootCount() const { return roots_.size(); }
    // The i-th root object (i < rootCount()), for walks that must not copy.
    GameObject* rootAt(size_t i) const { return roots_[i].get(); }
    std::vector<GameObject*> GetRootGameObjects() const;

  private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int handle_;
    bool loaded_ = false;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

}  // namespace engine
