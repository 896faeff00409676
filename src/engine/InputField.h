#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Graphic.h"
#include "engine/Ref.h"
#include "engine/Selectable.h"
#include "engine/Text.h"

namespace engine {

// A one-line text entry. A click focuses it; while focused it takes the text
// typed each frame (Input::inputString), Backspace removes the last character,
// Return or keypad Enter ends the edit, Escape ends it and restores the text it
// had when focused, and a press anywhere else ends it too. Each accepted change
// raises onValueChanged with the new text; ending an edit raises onEndEdit.
//
// The content type filters what may be typed: Standard takes any printable
// character; IntegerNumber digits and a leading minus; DecimalNumber also one
// point; Alphanumeric ASCII letters and digits; Name letters, spaces, apostrophes
// and hyphens, each word capitalised; EmailAddress printable ASCII without
// spaces; Password like Standard but shown masked. characterLimit (0 = none)
// counts characters, not bytes. Text set from code is cut to the limit but not
// filtered.
class InputField : public Selectable, public IPointerClickHandler {
  public:
    enum class ContentType {
        Standard,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password
    };

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    int characterLimit() const { return characterLimit_; }
    void setCharacterLimit(int limit);
    ContentType contentType() const { return contentType_; }
    void setContentType(ContentType t) { contentType_ = t; }

    // The text field that shows the typed text (rich text off), and the
    // graphic shown while the text is empty.
    Text* textComponent() const { return textComponent_.get(); }
    void setTextComponent(Text* t);
    Graphic* placeholder() const { return placeholder_.get(); }
    void setPlaceholder(Graphic* g);

    Event<const std::string&>& onValueChanged() { return onValueChanged_; }
    Event<const std::string&>& onEndEdit() { return onEndEdit_; }

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // The focused input field, if any (the platform shows its on-screen
    // keyboard and text input while there is one).
    static InputField* focusedField();

    // Offers one typed character (UTF-8); true when it was accepted.
    bool Append(const std::string& character);
    void Backspace();

    void OnPointerClick(PointerEventData& data) override;
    void OnDeselect() override;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void Set(const std::string& text, bool notify);
    void Refresh();
    void EndEdit();

    std::string text_;
    std::string textAtFocus_;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    Ref<Text> textComponent_;
    Ref<Graphic> placeholder_;
    Event<const std::string&> onValueChanged_;
    Event<const std::string&> onEndEdit_;
    bool focused_ = false;
    uint64_t focusFrame_ = 0;
};

}  // namespace engine
