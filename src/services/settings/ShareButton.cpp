/*
 * Hands the invitation to the platform's share sheet and, after a successful share that has a
 * confirmation text, shows a toast that a coroutine hides again. Each toast takes the next number
 * from toastsShown_, so a coroutine holding an older number leaves the toast alone.
 */
#include "services/settings/ShareButton.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/ShareSheet.h"

void ShareButton::Awake() {
    if (!engine::ShareSheet::Current().IsSupported()) gameObject()->SetActive(false);
}

std::string ShareButton::Message() const {
    return _androidMessage.empty() ? std::string(kFallbackMessage) : _androidMessage;
}

void ShareButton::ShareClicked() {
    engine::Ref<ShareButton> self(this);
    engine::ShareSheet::Current().Share({Message()}, [self](bool ok) {
        spdlog::info("Share: {}", ok ? "success" : "failed");
        // Tests self before touching its members, in case the button is gone when the sheet
        // reports.
        if (!ok || !self) return;
        const std::string confirmation = engine::ShareSheet::Current().Confirmation();
        if (confirmation.empty() || !self->toast) return;
        self->toast->setText(confirmation);
        self->ToastObject()->SetActive(true);
        self->StartCoroutine(self->HideToast(++self->toastsShown_));
    });
}

engine::Routine ShareButton::HideToast(int shown) {
    co_await engine::WaitForSecondsRealtime(toastSeconds);
    // A later share keeps the toast up for its own time.
    if (shown == toastsShown_ && toast) ToastObject()->SetActive(false);
}

engine::GameObject* ShareButton::ToastObject() const {
    // With no toastRoot this dereferences toast, so callers check toast first.
    return toastRoot ? toastRoot.get() : toast->gameObject();
}
