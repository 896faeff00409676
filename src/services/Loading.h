#pragma once

#include "engine/Behaviour.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace Korvane::Selvo {

// The spinner shown while a server exchange runs: the icon (two levels up)
// turns one way and the spinner's own rectangle twice as fast the other way.
// Lives as long as the request that made it.
class Loading : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> rectComponent;
    engine::Ref<engine::Transform> icon;
    float rotateSpeed = 200.0f;  // degrees per second

    // The indicator as the web layer instantiates it: an icon image holding a
    // frame holding the spinning image with this component.
    static engine::Prefab MakePrefab();

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace Korvane::Selvo
