#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/InputField.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Text.h"
#include "records/Player.h"

namespace Korvane::Cryptsum {

// The player's name field on the profile screen: shows the name once the
// profile has loaded, renames the player on the server when it changes and says
// how that went (green when accepted, red with the server's reason when not),
// and deletes the whole profile on request.
class UsernameText : public engine::Behaviour, public UsernameFeedback {
  public:
    // The longest name the field takes as the player types.
    static constexpr int kMaxLength = 20;

    engine::Ref<engine::InputField> _text;
    engine::Ref<engine::Text> _nameChangeFeedbackText;
    engine::Ref<Player> _player;

    // Sends the field's text as the new name when it differs from the current one.
    void ChangeUsername();
    // Forgets this player (preferences and statistics) and has the server make a
    // new one.
    void DeleteProfile();

    void NameChangedSucessfully() override;
    void NameChangeError(const std::string& errorMessage) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    engine::Routine ShowName();
};

}  // namespace Korvane::Cryptsum
