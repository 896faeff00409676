#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// A multicast callback list. Handlers run in the order they were added. A
// handler may remove itself or any other handler, or add new ones, while the
// event is being invoked: removed handlers are skipped from then on, and handlers
// added during an invocation first run at the next one. A handler added with an
// owner object is skipped (and dropped) once that owner is destroyed, so a
// destroyed component is never called back.
template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Id Add(Handler handler) { return AddEntry(std::move(handler), Ref<Object>{}, false); }
    Id Add(const Object* owner, Handler handler) {
        return AddEntry(std::move(handler), Ref<Object>(const_cast<Object*>(owner)), true);
    }
    Id operator+=(Handler handler) { return Add(std::move(handler)); }

    // Removes the handler with this id; unknown ids are ignored.
    void Remove(Id id) {
        for (auto& e : entries_) {
            if (e->id == id && !e->removed) {
                e->removed = true;
                dirty_ = true;
            }
        }
        Compact();
    }
    void operator-=(Id id) { Remove(id); }

    void Clear() {
        for (auto& e : entries_) e->removed = true;
        dirty_ = true;
        Compact();
    }

    // Number of handlers that would run now.
    size_t size() const {
        size_t n = 0;
        for (auto& e : entries_)
            if (!e->removed && (!e->owned || e->owner)) ++n;
        return n;
    }
    bool empty() const { return size() == 0; }

    void Invoke(Args... args) {
        const size_t count = entries_.size();
        ++depth_;
        for (size_t i = 0; i < count; ++i) {
            Entry* e = entries_[i].get();  // entries are heap nodes: stable while the vector grows
            if (e->removed) continue;
            if (e->owned && !e->owner) {
                e->removed = true;
                dirty_ = true;
                continue;
            }
            e->fn(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

  private:
    struct Entry {
        Id id;
        Handler fn;
        Ref<Object> owner;
        bool owned;
        bool removed = false;
    };

    Id AddEntry(Handler fn, Ref<Object> owner, bool owned) {
        Id id = ++nextId_;
        entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(fn), owner, owned}));
        return id;
    }
    void Compact() {
        if (depth_ != 0 || !dirty_) return;
        dirty_ = false;
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    Id nextId_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
