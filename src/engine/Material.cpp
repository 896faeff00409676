/*
 * Stores a material's properties in separate maps by kind, so one name can hold a float, a colour,
 * a vector and a texture at once. Setters create missing entries; getters leave the maps untouched
 * and return a default instead. Lookups take a string_view directly because the maps compare with
 * std::less<>, and a std::string key is built only to store.
 */
#include "engine/Material.h"

namespace engine {

Material::Material(std::string shader, std::string name)
    : shader_(std::move(shader)), name_(std::move(name)) {}

// The copy has its own property maps and keywords, so later changes to it do not reach the
// original. Cloning a clone adds the suffix again.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    return copy;
}

void Material::SetFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
    colors_.insert_or_assign(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    // A missing colour is black with zero alpha, not opaque black.
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetVector(std::string_view property, const glm::vec4& value) {
    vectors_.insert_or_assign(std::string(property), value);
}

glm::vec4 Material::GetVector(std::string_view property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetTexture(std::string_view property, std::string textureName) {
    auto it = textures_.find(property);
    // Name, offset and scale share one entry, so they can be set in any order and changing one
    // keeps the others.
    if (it == textures_.end()) it = textures_.emplace(std::string(property), Texture{}).first;
    it->second.name = std::move(textureName);
}

std::string Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? std::string() : it->second.name;
}

void Material::SetTextureOffset(std::string_view property, const glm::vec2& offset) {
    auto it = textures_.find(property);
    if (it == textures_.end()) it = textures_.emplace(std::string(property), Texture{}).first;
    it->second.offset = offset;
}

glm::vec2 Material::GetTextureOffset(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? glm::vec2(0.0f) : it->second.offset;
}

void Material::SetTextureScale(std::string_view property, const glm::vec2& scale) {
    auto it = textures_.find(property);
    if (it == textures_.end()) it = textures_.emplace(std::string(property), Texture{}).first;
    it->second.scale = scale;
}

glm::vec2 Material::GetTextureScale(std::string_view property) const {
    auto it = textures_.find(property);
    // The default is 1, not 0, matching the scale of a new entry.
    return it == textures_.end() ? glm::vec2(1.0f) : it->second.scale;
}

// A texture entry made by setting only an offset or scale counts too; keywords do not.
bool Material::HasProperty(std::string_view property) const {
    return floats_.count(property) || colors_.count(property) || vectors_.count(property) ||
           textures_.count(property);
}

void Material::EnableKeyword(std::string_view keyword) {
    keywords_.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    // Erases through the iterator, since find accepts a string_view and disabling an absent
    // keyword then does nothing.
    if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return keywords_.count(keyword) != 0;
}

}  // namespace engine
