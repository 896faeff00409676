#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/DrawRoles.h"
#include "engine/Material.h"

namespace engine {

// Base of the components that draw something in the world with materials. The
// materials are shared assets until the renderer is asked for material() or
// materials(): then it makes its own copies on first access, so changing them
// affects this renderer only (per-monster hit glow, dissolve, outline colour).
// sharedMaterial() never copies: it returns what the slot holds, which after
// material() is this renderer's instance (keep it to put it back later with
// setMaterial).
class Renderer : public Component {
  public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool v) { enabled_ = v; }

    // Slot 0, instanced on first access; null when the renderer has none.
    Material* material();
    // Puts a material in slot 0 as given (it becomes this renderer's own).
    void setMaterial(std::shared_ptr<Material> material);
    // Every slot, instanced on first access.
    std::vector<Material*> materials();
    void setMaterials(std::vector<std::shared_ptr<Material>> materials);

    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return slots_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // Drawn when enabled and on an active object.
    bool isVisible() const;

    // What the world renderer draws this as (see RenderRole); a plain surface
    // unless declared otherwise.
    RenderRole role() const { return role_; }
    void setRole(RenderRole role) { role_ = role; }
    // The pose of a MonsterBody, set by the monster's own code.
    FigurePose figurePose() const { return pose_; }
    void setFigurePose(FigurePose pose) { pose_ = pose; }

  protected:
    explicit Renderer(RenderRole role = RenderRole::Surface) : role_(role) {}

  private:
    void Own(size_t slot);

    bool enabled_ = true;
    RenderRole role_;
    FigurePose pose_ = FigurePose::Walk;
    std::vector<std::shared_ptr<Material>> slots_;
    std::vector<bool> owned_;
};

}  // namespace engine
