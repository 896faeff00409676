/*
 * Each Update adds speed times deltaTime to the texture offset of the renderer's material, on y if
 * offsetY is set and on x otherwise, unless the shared StopParallax flag is up.
 */
#include "battle/ParallaxMaterial.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Time.h"

bool ParallaxMaterial::StopParallax = false;

void ParallaxMaterial::Awake() {
    StopParallax = false;
}

void ParallaxMaterial::Update() {
    if (StopParallax) return;
    auto* renderer = GetComponent<engine::Renderer>();
    if (!renderer) return;
    engine::Material* material = renderer->material();
    if (!material) return;
    glm::vec2 offset = material->mainTextureOffset();
    float step = speed * engine::Time::deltaTime();
    if (offsetY)
        offset.y += step;
    else
        offset.x += step;
    material->setMainTextureOffset(offset);
}
