/*
 * Shows one menu panel at a time by index and recolours the tabs to match, keeping the index in a
 * static so a new menu reopens it.
 */
#include "levels/MenuTabs.h"

#include <algorithm>

namespace Korvane::Cryptsum {

void MenuTabs::Show(int index) {
    selected = index;
    for (size_t i = 0; i < panels.size(); ++i) {
        const bool on = static_cast<int>(i) == index;
        if (panels[i]) panels[i]->SetActive(on);
        if (i < tabs.size() && tabs[i]) tabs[i]->setColor(on ? onColor : offColor);
        if (i < tabLabels.size() && tabLabels[i])
            tabLabels[i]->setColor(on ? onTextColor : offTextColor);
    }
}

void MenuTabs::Start() {
    // With three panels, a kept index of 5 opens panel 2.
    Show(std::clamp(selected, 0, static_cast<int>(panels.size()) - 1));
}

}  // namespace Korvane::Cryptsum
