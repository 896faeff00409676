/*
 * Finds the corridor's renderers and lights by object name, once, and recolours them from a
 * scenery record. AttachToBattleScene builds the manager and fills its four lists; Setup then
 * walks those lists and may be called again with other data. Objects added to the scene after the
 * attach are not in the lists and keep their look.
 */
#include "levels/SceneryManager.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"

namespace Korvane::Cryptsum {

std::shared_ptr<engine::Material> SceneryManager::MakeMaterial(const SceneryData::Material& look,
                                                               const std::string& name) {
    auto material = std::make_shared<engine::Material>("Standard", name);
    material->setColor(engine::Color(look.Color.r, look.Color.g, look.Color.b, look.Color.a));
    if (!look.Texture.empty()) material->SetTexture("_MainTex", look.Texture);
    return material;
}

void SceneryManager::Setup(const SceneryData* data) {
    // The pointer is stored, not the data, so the record must outlive its use here. Null clears it
    // and leaves the surfaces and lights as they were last dressed.
    sceneryData = data;
    if (!data) return;
    const engine::Color light(data->LightsColor.r, data->LightsColor.g, data->LightsColor.b,
                              data->LightsColor.a);
    for (auto& l : lights)
        if (l) l->setColor(light);
    // Each surface keeps what the corridor's builder gave its material beyond
    // the look (its tiles' variation, a glow): only the tint and texture change.
    auto apply = [](std::vector<engine::Ref<engine::MeshRenderer>>& renderers,
                    const SceneryData::Material& look, const std::string& name) {
        for (auto& r : renderers) {
            if (!r) continue;
            const std::shared_ptr<engine::Material> built = r->sharedMaterial();
            if (!built) {
                r->setSharedMaterial(MakeMaterial(look, name));
                continue;
            }
            // Renderers may share one material, so the tint goes on a copy and the previous
            // material stays unchanged for anything else that holds it.
            auto material = built->Clone();
            material->setColor(
                engine::Color(look.Color.r, look.Color.g, look.Color.b, look.Color.a));
            // An empty texture name keeps whatever texture the copied material already has.
            if (!look.Texture.empty()) material->SetTexture("_MainTex", look.Texture);
            r->setSharedMaterial(std::move(material));
        }
    };
    apply(floors, data->FloorMaterial, data->name + "Floor");
    apply(roofs, data->RoofMaterial, data->name + "Roof");
    apply(walls, data->WallsMaterial, data->name + "Walls");
}

SceneryManager* SceneryManager::AttachToBattleScene() {
    std::vector<engine::Ref<engine::MeshRenderer>> floors, roofs, walls;
    for (engine::MeshRenderer* renderer : engine::FindObjectsOfType<engine::MeshRenderer>()) {
        const std::string& name = renderer->gameObject()->name();
        if (name == "Floor")
            floors.emplace_back(renderer);
        else if (name == "Roof")
            roofs.emplace_back(renderer);
        else if (name == "WallLeft" || name == "WallRight")
            walls.emplace_back(renderer);
    }
    std::vector<engine::Ref<engine::Light>> lights;
    for (engine::Light* light : engine::FindObjectsOfType<engine::Light>())
        if (light->gameObject()->name() == "Flashlight") lights.emplace_back(light);
    // One match of any kind is enough to build a manager; with none, no object is created and the
    // caller gets null.
    if (floors.empty() && roofs.empty() && walls.empty() && lights.empty()) return nullptr;
    auto* manager = engine::GameObject::Create("Scenery")->AddComponent<SceneryManager>();
    manager->floors = std::move(floors);
    manager->roofs = std::move(roofs);
    manager->walls = std::move(walls);
    manager->lights = std::move(lights);
    return manager;
}

}  // namespace Korvane::Cryptsum
