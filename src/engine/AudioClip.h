#pragma once

#include <string>

namespace engine {

// A sound asset by name, with its length in seconds when known (0 = unknown).
// The audio device resolves the name to decoded samples; an empty name is "no clip".
struct AudioClip {
    std::string name;
    float length = 0.0f;

    bool valid() const { return !name.empty(); }
    friend bool operator==(const AudioClip& x, const AudioClip& y) { return x.name == y.name; }
};

}  // namespace engine
