#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// Base of everything that lives in a scene (game objects and components).
// Objects are always created by the engine and held by shared pointers owned by
// their scene (a game object) or their game object (a component); game code
// keeps raw pointers only within one frame and engine::Ref<T> across frames.
// An object is destroyed through engine::Destroy (at the end of the frame) or
// engine::DestroyImmediate; from then on every Ref to it reads as none.
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique within the process, never reused.
    uint64_t GetInstanceID() const { return instanceId_; }
    // True once destruction has run (the object may still be in memory while a
    // caller up the stack holds it).
    bool IsDestroyed() const { return destroyed_; }
    // True once Destroy() was called and the end of the frame has not come yet.
    bool IsDestroyQueued() const { return destroyQueued_; }

  private:
    friend class Engine;
    uint64_t instanceId_;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
};

// Destroys a game object (with its children and components) or one component at
// the end of the current frame. Null and already destroyed objects are ignored.
void Destroy(Object* object);
// Destroys at once. For the engine's own use and for tests; game code calls
// Destroy so that nothing is freed under a running loop.
void DestroyImmediate(Object* object);
// Moves the root of the object's hierarchy (an object or a component's object)
// into the persistent scene, which no scene load unloads.
void DontDestroyOnLoad(Object* object);

}  // namespace engine
