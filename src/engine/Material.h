#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Color.h"

namespace engine {

// Surface description the renderer reads: a shader name, named floats,
// colours, vectors, textures (asset names with offset and scale) and keywords.
// Materials are shared between renderers unless a renderer asks for its own
// instance (Renderer::material()). Unknown names read as 0, black, no texture.
class Material {
  public:
    // How the world renderer shades surfaces of this material: declared where
    // the material is made, never read from the shader's or material's name.
    enum class Shading : uint8_t {
        Lit,        // by the scene's lights and ambient colour (the default)
        Unlit,      // its own colour, only fogged
        Particles,  // colours a particle effect; not drawn as a surface
    };

    explicit Material(std::string shader = "Standard", std::string name = "");
    // A copy under a new name; used when a renderer instantiates a shared material.
    std::shared_ptr<Material> Clone() const;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }
    void setShader(std::string shader) { shader_ = std::move(shader); }
    Shading shading() const { return shading_; }
    void setShading(Shading shading) { shading_ = shading; }

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { SetFloat(property, float(value)); }
    int GetInt(std::string_view property) const { return int(GetFloat(property)); }

    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    // The main colour, "_Color".
    Color color() const { return GetColor("_Color"); }
    void setColor(const Color& value) { SetColor("_Color", value); }

    void SetVector(std::string_view property, const glm::vec4& value);
    glm::vec4 GetVector(std::string_view property) const;

    void SetTexture(std::string_view property, std::string textureName);
    std::string GetTexture(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const glm::vec2& offset);
    glm::vec2 GetTextureOffset(std::string_view property) const;
    void SetTextureScale(std::string_view property, const glm::vec2& scale);
    glm::vec2 GetTextureScale(std::string_view property) const;
    // The main texture, "_MainTex".
    glm::vec2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void setMainTextureOffset(const glm::vec2& offset) { SetTextureOffset("_MainTex", offset); }

    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

  private:
    struct Texture {
        std::string name;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };

    std::string shader_;
    std::string name_;
    Shading shading_ = Shading::Lit;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, glm::vec4, std::less<>> vectors_;
    std::map<std::string, Texture, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
