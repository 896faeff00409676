/*
 * Prepares the retry after a missing response by clearing the controller's cached state, then lets
 * a delayed routine on the caller remove the indicator and call back.
 */
#include "framework/web/NullResponseHandler.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "framework/web/RoutineUtils.h"
#include "framework/web/WebController.h"

namespace Korvane::Selvo {

void NullResponseHandler::HandleNullResponse(const std::shared_ptr<WebResponse>& response,
                                             const std::string& type, engine::Behaviour* caller,
                                             std::function<void()> onComplete) {
    if (response) return;
    // Runs before the caller check, so the state is dropped even when nobody will retry.
    Cleanup(type);
    if (!caller) return;
    engine::Ref<engine::GameObject> indicator;
    if (webController && webController->loadingTemplate && webController->loadingTemplate->build)
        indicator = engine::Instantiate(*webController->loadingTemplate, caller->transform());
    caller->StartCoroutine(RoutineUtils::DelayedCall(
        [indicator, onComplete = std::move(onComplete)] {
            if (indicator) engine::Destroy(indicator.get());
            if (onComplete) onComplete();
        },
        retryDelay));
}

void NullResponseHandler::Cleanup(const std::string& type) {
    if (!webController) return;
    // Without base data, the next WebController::Request builds the version, device and interface
    // fields afresh.
    webController->baseData.reset();
    webController->requestLog.erase(type);
}

}  // namespace Korvane::Selvo
