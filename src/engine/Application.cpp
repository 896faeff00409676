/*
 * Forwards these calls to the engine that Engine::Get returns, where the quit, pause, focus and
 * descriptive values are kept.
 */
#include "engine/Application.h"

#include "engine/Engine.h"

namespace engine {

void Application::Quit() {
    Engine::Get().RequestQuit();
}
bool Application::isQuitRequested() {
    return Engine::Get().quitRequested();
}
bool Application::isPaused() {
    return Engine::Get().applicationPaused();
}
bool Application::isFocused() {
    return Engine::Get().applicationFocused();
}
const std::string& Application::version() {
    return Engine::Get().appInfo().version;
}
const std::string& Application::platform() {
    return Engine::Get().appInfo().platform;
}
const std::string& Application::deviceModel() {
    return Engine::Get().appInfo().deviceModel;
}

void Application::SetInfo(std::string version, std::string platform, std::string deviceModel) {
    // Values are matched by position, so keep this order in step with the engine's struct; swapped
    // strings would still compile.
    Engine::Get().appInfo() = {std::move(version), std::move(platform), std::move(deviceModel)};
}

}  // namespace engine
