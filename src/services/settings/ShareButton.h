#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"

// Shares the invitation text through the platform's share sheet (the clipboard
// on a desktop). Hides its own object when it wakes where nothing can share.
// Where the platform shows nothing of its own, the sheet's confirmation ("Invitation
// copied") appears in `toast` for `toastSeconds` of real time; `toastRoot`, when
// set, is what shows and hides (the toast's panel), else the text's own object.
class ShareButton : public engine::Behaviour {
  public:
    static constexpr const char* kFallbackMessage =
        "Play Cryptsum with friends! Available on Google Play Store and App Store";

    // The shared text, from the settings (the invitation with the store link).
    std::string _androidMessage;
    engine::Ref<engine::Text> toast;
    engine::Ref<engine::GameObject> toastRoot;
    float toastSeconds = 2.0f;

    void ShareClicked();
    // The text ShareClicked hands to the sheet.
    std::string Message() const;

  protected:
    void Awake() override;

  private:
    engine::GameObject* ToastObject() const;
    engine::Routine HideToast(int shown);
    int toastsShown_ = 0;
};
