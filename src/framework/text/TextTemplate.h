#pragma once

#include <string>

#include "framework/data/BaseObject.h"
#include "framework/util/OrderedMap.h"

namespace Korvane::Selvo {

// A text with a small template syntax: "[[name]]" variables, "<<a||b>>" groups of
// random alternatives (nesting allowed), top-level "||" alternatives and "{{name}}"
// references to other templates; plus the context pairs that say when it applies.
class TextTemplate : public BaseObject {
  public:
    using Vars = OrderedMap<std::string, std::string>;
    using Registry = OrderedMap<std::string, TextTemplate>;

    std::string Template;
    OrderedMap<std::string, std::string> Context;
    std::string Status;
    // The last fully rendered result; empty while rendering and when syntax remained.
    std::string text;

    // Every pair of Context is in context; with "FullMatch" = "1" the pairs must be equal.
    bool IsMatch(const OrderedMap<std::string, std::string>& context) const;
    // Renders the template; vars and templates may be missing.
    std::string Parse(const Vars* vars = nullptr, const Registry* templates = nullptr);
    // Appends another template (unless it is on "Hold") and takes over its context pairs.
    void Merge(const TextTemplate& other);

  protected:
    void MapProperties(PropertyList& properties) override;

  private:
    // What one rendering may still do, shared by its nested groups and references.
    struct Budget {
        int references;
        int renders;
    };
    std::string Render(const Vars* vars, const Registry* templates, int referenceDepth,
                       Budget& budget);
};

}  // namespace Korvane::Selvo
