#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// A recipe for a subtree of objects. engine::Instantiate makes a root object of
// this name and passes it to build, which adds components, children and field
// values; the new components are awoken only after build has returned.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
};

}  // namespace engine
