#include "services/presentation/Hyperlink.h"

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "services/settings/OpenURL.h"

namespace Korvane::Selvo {

void Hyperlink::OnPointerClick(engine::PointerEventData& data) {
    // Interface text is drawn over the world in screen space, so the link test
    // needs the pointer's screen position only, no camera.
    auto* text = GetComponent<engine::Text>();
    if (!text) return;
    const int link = text->FindIntersectingLink(data.position);
    if (link < 0) return;
    OpenURL::OpenWebsite(text->LinkId(link));
}

}  // namespace Korvane::Selvo
