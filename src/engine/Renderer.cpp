/*
 * Keeps a list of material slots and, beside it, a flag per slot telling whether the slot already
 * holds this renderer's own material. Reading through material() or materials() clones a slot
 * still flagged as shared and stores the clone, so later reads return the same object. The setters
 * replace slots and set the flags to match.
 */
#include "engine/Renderer.h"

#include "engine/GameObject.h"

namespace engine {

void Renderer::Own(size_t slot) {
    if (slot >= slots_.size() || !slots_[slot]) return;
    owned_.resize(slots_.size(), false);
    if (!owned_[slot]) {
        slots_[slot] = slots_[slot]->Clone();
        owned_[slot] = true;
    }
}

Material* Renderer::material() {
    if (slots_.empty()) return nullptr;
    Own(0);
    return slots_[0].get();
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
    if (slots_.empty()) slots_.resize(1);
    owned_.resize(slots_.size(), false);
    slots_[0] = std::move(material);
    // Flagged as owned, so material() returns this very object without cloning it.
    owned_[0] = true;
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < slots_.size(); ++i) {
        // An empty slot stays null in the result, so indices match the slots.
        Own(i);
        out.push_back(slots_[i].get());
    }
    return out;
}

void Renderer::setMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_ = std::move(materials);
    owned_.assign(slots_.size(), true);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return slots_.empty() ? nullptr : slots_[0];
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (slots_.empty()) slots_.resize(1);
    owned_.resize(slots_.size(), false);
    slots_[0] = std::move(material);
    owned_[0] = false;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    slots_ = std::move(materials);
    owned_.assign(slots_.size(), false);
}

bool Renderer::isVisible() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace engine
