#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/util/DateTime.h"
#include "framework/util/OrderedMap.h"

namespace Korvane::Selvo {

// The framework's stateless helpers, all class-wide: uniform and weighted random
// choice over lists and dictionaries, shuffling, and a few formatting and conversion
// operations. Its draws come from a generator of its own (seeded from the clock), never
// from the game's play random source. Dictionaries are walked in their iteration order
// (use OrderedMap where insertion order matters). Main thread only.
class UtilityController {
  public:
    // The utilities' own generator.
    static std::mt19937& randomController();
    static void Seed(std::uint32_t seed);

    // Uniform integer in [min, max]; min when max < min.
    static std::int32_t ChooseRandom(std::int32_t min, std::int32_t max);
    // Real between min and max in steps of max / 2^30, built on the integer draw.
    static float ChooseRandom(float min, float max);

    // Uniform pick from a list (a default value for an empty list).
    template <class T>
    static T ChooseFromSet(const std::vector<T>& a) {
        const auto n = static_cast<std::int32_t>(a.size());
        if (n == 0) return T{};
        const std::int32_t i = ChooseRandom(0, n - 1);
        return (i >= 0 && i < n) ? a[static_cast<std::size_t>(i)] : a[0];
    }

    // Dictionaries. int32 -> float (or int32) weights: a key drawn by weight, -1 when none.
    // item -> float weights: an item drawn by weight. int32/any -> item: the value under
    // a uniformly drawn key.
    template <class Map>
    static auto ChooseFromSet(const Map& a) {
        using K = typename Map::key_type;
        using V = typename Map::mapped_type;
        if constexpr (std::is_same_v<K, std::int32_t> &&
                      (std::is_same_v<V, float> || std::is_same_v<V, std::int32_t>)) {
            return ChooseWeightedKey(a);
        } else if constexpr (std::is_same_v<V, float>) {
            std::vector<std::pair<std::int32_t, float>> numbered;
            std::int32_t number = 1;
            for (const auto& [item, weight] : a) numbered.emplace_back(number++, weight);
            const std::int32_t chosen = ChooseWeightedKey(numbered);
            number = 1;
            for (const auto& [item, weight] : a) {
                if (number++ == chosen) return K(item);
            }
            return K{};
        } else {
            std::vector<K> keys;
            for (const auto& entry : a) keys.push_back(entry.first);
            if (keys.empty()) return V{};
            const K key = ChooseFromSet(keys);
            for (const auto& [k, v] : a) {
                if (k == key) return V(v);
            }
            return V{};
        }
    }

    // The value of set under the key drawn by weight from weights (int32 -> float).
    template <class SetMap, class WeightMap>
    static typename SetMap::mapped_type ChooseFromSet(const SetMap& set, const WeightMap& weights) {
        const std::int32_t key = ChooseWeightedKey(weights);
        for (const auto& [k, v] : set) {
            if (k == key) return v;
        }
        return typename SetMap::mapped_type{};
    }

    // Up to N distinct picks; the picked elements are removed from a.
    template <class T>
    static std::vector<T> ChooseNFromSet(std::vector<T>& a, std::int32_t N) {
        std::vector<T> result;
        if (N <= 0) return result;
        while (!a.empty() && static_cast<std::int32_t>(result.size()) < N) {
            T pick = ChooseFromSet(a);
            for (auto it = a.begin(); it != a.end(); ++it) {
                if (*it == pick) {
                    a.erase(it);
                    break;
                }
            }
            result.push_back(std::move(pick));
        }
        return result;
    }

    // a's elements in uniformly random order; a is left empty.
    template <class T>
    static std::vector<T> RandomizeSet(std::vector<T>& a) {
        std::vector<T> result;
        while (!a.empty()) {
            const auto i =
                static_cast<std::size_t>(ChooseRandom(0, static_cast<std::int32_t>(a.size()) - 1));
            result.push_back(std::move(a[i]));
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return result;
    }

    // The same pairs, inserted in a uniformly random key order; a is unchanged.
    template <class K, class V>
    static OrderedMap<K, V> RandomizeSet(const OrderedMap<K, V>& a) {
        std::vector<K> keys;
        for (const auto& entry : a) keys.push_back(entry.first);
        OrderedMap<K, V> result;
        for (const K& key : RandomizeSet(keys)) result[key] = a.at(key);
        return result;
    }

    // Seconds since 1970-01-01 00:00:00 UTC (fractions allowed) in local time.
    static DateTime ToDateTime(double unixTimeStamp);
    // Clock text "hh:mm", or "hh:mm:ss" when type is "full".
    static std::string DisplayDuration(std::int64_t duration, std::string_view type);
    // i followed by "st", "nd", "rd" or "th".
    static std::string OrdinalSuffix(std::int32_t i);
    // Red, green, blue from hexadecimal text such as "FF8000"; nothing when it is not hex.
    static std::optional<std::array<std::int32_t, 3>> HexToRGB(std::string_view hex);
    static bool IsPrime(std::int32_t number);
    // A vector of the given vector's length pointing at angle degrees (0 points down).
    static std::array<float, 2> RotateVector2(std::array<float, 2> vector, float angle);
    // "Editor", "Windows", "Android", "iPhone", "WebGL" or "Unknown".
    static std::string CalcInterfaceType();

  private:
    template <class Weights>
    static std::int32_t ChooseWeightedKey(const Weights& weights) {
        float total = 0.0f;
        for (const auto& [key, weight] : weights)
            total += std::max(0.0f, static_cast<float>(weight));
        const float r = ChooseRandom(0.0f, total);
        float running = 0.0f;
        for (const auto& [key, weight] : weights) {
            running += std::max(0.0f, static_cast<float>(weight));
            if (r <= running) return static_cast<std::int32_t>(key);
        }
        return -1;
    }
};

}  // namespace Korvane::Selvo
