/*
 * Builds a corner text and switches it on and off with the state of the record outbox, which
 * Refresh asks about on every update.
 */
#include "records/OutboxIndicator.h"

#include "engine/Color.h"
#include "engine/RectTransform.h"
#include "records/RecordOutbox.h"

namespace Korvane::Cryptsum {

OutboxIndicator* OutboxIndicator::AddTo(engine::GameObject& parent) {
    engine::GameObject* object =
        engine::RectTransform::CreateObject("OfflineMark", parent.transform());
    auto* rect = object->GetComponent<engine::RectTransform>();
    rect->setAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    rect->setPivot({1.0f, 1.0f});
    rect->setSizeDelta({260.0f, 70.0f});
    rect->setAnchoredPosition({-24.0f, -24.0f});
    auto* text = object->AddComponent<engine::Text>();
    text->setText("offline");
    text->setFontSize(40.0f);
    text->setColor(engine::Color(1.0f, 0.72f, 0.35f, 0.9f));
    text->setAlignment(engine::TextAnchor::UpperRight);
    text->setRaycastTarget(false);
    object->SetActive(false);
    auto* indicator = parent.AddComponent<OutboxIndicator>();
    indicator->mark = object;
    indicator->Refresh();
    return indicator;
}

void OutboxIndicator::Refresh() {
    // The mark is unset until AddTo assigns it, after the component has been added; a refresh
    // before then does nothing.
    if (!mark) return;
    const bool waiting = !RecordOutbox::IsEmpty();
    // Refresh runs every frame, so the mark is switched only when its state really differs.
    if (mark->activeSelf() != waiting) mark->SetActive(waiting);
}

}  // namespace Korvane::Cryptsum
