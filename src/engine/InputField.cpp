/*
 * Edits one line of UTF-8 text while the field has focus. Typed characters pass through Append,
 * which filters them by content type, and then through Set, which cuts to the limit, stores,
 * redraws and raises onValueChanged; Backspace and the Escape restore also end in Set. Focus
 * begins in ActivateInputField, which saves the text for Escape, and its end raises onEndEdit.
 */
#include "engine/InputField.h"

#include <cctype>
#include <vector>

#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/TextUtils.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Typed text is split leniently: a malformed byte stands alone as a character.
std::string Truncate(const std::string& s, int limit) {
    // Zero means no limit, so the text passes through whole.
    if (limit <= 0) return s;
    const auto chars = Utf8CharactersLenient(s);
    if (chars.size() <= static_cast<size_t>(limit)) return s;
    const std::string_view& last = chars[static_cast<size_t>(limit) - 1];
    // The views point into s, so the end of the last kept character gives the byte length. For
    // "aéb" with limit 2, é starts at byte 1 and takes 2, so 3 bytes are kept.
    return s.substr(0, static_cast<size_t>(last.data() + last.size() - s.data()));
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void InputField::setCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Setting the text to itself applies a tighter limit at once, and listeners hear of it only if
    // something was cut.
    Set(text_, true);
}

// The comparison is made after cutting, so text that differs only beyond the limit raises no
// event. The display is refreshed before listeners run, so they see the field up to date.
void InputField::Set(const std::string& text, bool notify) {
    std::string cut = Truncate(text, characterLimit_);
    if (cut == text_) {
        Refresh();
        return;
    }
    text_ = cut;
    Refresh();
    if (notify) onValueChanged_.Invoke(text_);
}

void InputField::setTextComponent(Text* t) {
    textComponent_ = Ref<Text>(t);
    // With rich text off, typed markup shows as plain characters.
    if (t) t->setRichText(false);
    Refresh();
}

void InputField::setPlaceholder(Graphic* g) {
    placeholder_ = Ref<Graphic>(g);
    Refresh();
}

void InputField::Refresh() {
    if (Text* t = textComponent_.get()) {
        if (contentType_ == ContentType::Password) {
            // One asterisk per character rather than per byte, so the mask matches what Backspace
            // removes.
            t->setText(std::string(Utf8CountLenient(text_), '*'));
        } else {
            t->setText(text_);
        }
    }
    if (Graphic* p = placeholder_.get()) p->setEnabled(text_.empty());
}

bool InputField::Append(const std::string& character) {
    if (character.empty()) return false;
    if (characterLimit_ > 0 && Utf8CountLenient(text_) >= static_cast<size_t>(characterLimit_)) {
        return false;
    }
    const bool ascii = character.size() == 1;
    const char c = character[0];
    // Where char is signed, a lone byte of 0x80 or more would be negative and pass for a control
    // character without the cast.
    if (ascii && static_cast<unsigned char>(c) < 0x20) return false;
    if (ascii && c == 0x7F) return false;
    std::string add = character;
    switch (contentType_) {
        case ContentType::Standard:
        case ContentType::Password:
            break;
        case ContentType::IntegerNumber:
            if (!ascii) return false;
            // A minus fits only as the first character: "-5" can be typed, "5-" cannot.
            if (!(IsDigit(c) || (c == '-' && text_.empty()))) return false;
            break;
        case ContentType::DecimalNumber:
            if (!ascii) return false;
            if (c == '.' && text_.find('.') != std::string::npos) return false;
            if (!(IsDigit(c) || c == '.' || (c == '-' && text_.empty()))) return false;
            break;
        case ContentType::Alphanumeric:
            if (!ascii || !(IsDigit(c) || IsAsciiLetter(c))) return false;
            break;
        case ContentType::Name: {
            // Multi-byte characters count as letters here and are stored without a case change.
            bool letter = !ascii || IsAsciiLetter(c);
            if (!letter && c != ' ' && c != '\'' && c != '-') return false;
            // An empty text acts as if a space came before, so the first letter starts a word.
            char last = text_.empty() ? ' ' : text_.back();
            if (!letter && (text_.empty() || last == ' ' || last == '\'' || last == '-')) {
                return false;  // no leading or doubled separators
            }
            if (ascii && IsAsciiLetter(c)) {
                // Typing "mary ANN" gives "Mary Ann": a letter is raised at the start or after a
                // space and lowered elsewhere.
                bool wordStart = text_.empty() || last == ' ';
                add = std::string(1,
                                  static_cast<char>(wordStart ? std::toupper(c) : std::tolower(c)));
            }
            break;
        }
        case ContentType::EmailAddress:
            if (!ascii || c == ' ') return false;
            break;
    }
    Set(text_ + add, true);
    return true;
}

void InputField::Backspace() {
    const auto chars = Utf8CharactersLenient(text_);
    if (chars.empty()) return;
    // Removes the whole last character, which may be several bytes, so no partial UTF-8 sequence
    // is left.
    Set(text_.substr(0, text_.size() - chars.back().size()), true);
}

InputField* InputField::focusedField() {
    static std::vector<InputField*> fields;  // asked each frame; kept to spare allocations
    FindObjectsOfType(fields);
    for (InputField* f : fields) {
        if (f->focused_ && f->isActiveAndEnabled()) return f;
    }
    return nullptr;
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // Set before the selection call, so a nested activation returns at the guard above.
    focused_ = true;
    textAtFocus_ = text_;
    // Keys of the frame that focused it belong to whatever came before.
    focusFrame_ = Time::frameCount();
    if (EventSystem* es = EventSystem::current()) {
        if (es->currentSelectedGameObject() != gameObject())
            es->SetSelectedGameObject(gameObject());
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    EndEdit();
}

void InputField::EndEdit() {
    // Cleared before the event, so a listener that calls DeactivateInputField does not raise
    // onEndEdit again.
    focused_ = false;
    onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnDisable() {
    // Disabling a focused field keeps the typed text and still reports the end of the edit.
    if (focused_) {
        focused_ = false;
        onEndEdit_.Invoke(text_);
    }
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!focused_ || Time::frameCount() == focusFrame_) return;
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    const std::string& typed = Input::inputString();
    for (const std::string_view ch : Utf8CharactersLenient(typed)) {
        // Line breaks are dropped because Return is handled below as a key.
        if (ch == "\n" || ch == "\r") continue;
        Append(std::string(ch));
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (Input::GetKeyDown(KeyCode::Escape)) {
        Set(textAtFocus_, true);
        EndEdit();
        // Leaving here keeps a Return pressed in the same frame from ending the edit twice.
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) EndEdit();
}

}  // namespace engine
