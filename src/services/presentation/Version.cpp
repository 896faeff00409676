/*
 * Sets the label once at start; an object without a text component is left alone.
 */
#include "services/presentation/Version.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace Korvane::Selvo {

void Version::Start() {
    if (auto* text = GetComponent<engine::Text>())
        text->setText("v" + engine::Application::version());
}

}  // namespace Korvane::Selvo
