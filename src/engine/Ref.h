#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/Object.h"

namespace engine {

// A weak handle to a game object or component. It reads as none (false,
// == nullptr, get() == nullptr) once its target is destroyed, so it can be kept
// across frames without ever dangling. Made from a raw pointer the engine owns;
// a Ref made inside a constructor (before the engine took ownership) reads as
// none.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) : ptr_(ptr) {
        if (ptr_) weak_ = static_cast<const Object*>(ptr_)->weak_from_this();
        if (weak_.expired()) ptr_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), weak_(other.weak_) {}

    T* get() const {
        if (!ptr_ || weak_.expired()) return nullptr;
        if (static_cast<const Object*>(ptr_)->IsDestroyed()) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // A Ref of another type to the same target when it is one, else none.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    void reset() {
        ptr_ = nullptr;
        weak_.reset();
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.get() == b.get();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<const Object> weak_;
};

}  // namespace engine
