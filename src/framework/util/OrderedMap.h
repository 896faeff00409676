#pragma once

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Korvane::Selvo {

// A dictionary that iterates in insertion order, as the framework's choice operations,
// contexts and variable maps require. A replaced entry keeps its place; look-ups are
// linear, which suits the handful of entries these maps hold.
template <class Key, class Value>
class OrderedMap {
  public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& entry : entries) (*this)[entry.first] = entry.second;
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    iterator find(const Key& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) return it;
        }
        return entries_.end();
    }
    const_iterator find(const Key& key) const {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) return it;
        }
        return entries_.end();
    }
    bool contains(const Key& key) const { return find(key) != end(); }

    Value& operator[](const Key& key) {
        auto it = find(key);
        if (it != entries_.end()) return it->second;
        entries_.emplace_back(key, Value{});
        return entries_.back().second;
    }
    const Value& at(const Key& key) const {
        auto it = find(key);
        if (it == entries_.end()) throw std::out_of_range("OrderedMap::at: no such key");
        return it->second;
    }
    // Adds the pair unless the key is there already; true when added.
    bool emplace(const Key& key, Value value) {
        if (contains(key)) return false;
        entries_.emplace_back(key, std::move(value));
        return true;
    }
    bool erase(const Key& key) {
        auto it = find(key);
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

  private:
    std::vector<value_type> entries_;
};

}  // namespace Korvane::Selvo
