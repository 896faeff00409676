/*
 * Keeps three volume sliders, the audio mixer and the preference store in step. Awake fills in
 * missing levels from the mixer before it binds the controls, and Start then puts the stored
 * values on the sliders and into the mixer. After that, a slider's move goes through SetVolume,
 * which sends a mapped level to the mixer but stores the slider's raw value.
 */
#include "services/settings/SettingsMenu.h"

#include "framework/core/PlayerController.h"

using Korvane::Selvo::PlayerController;

namespace {

constexpr const char* kVolumes[] = {SettingsMenu::kMasterVolume, SettingsMenu::kSoundsVolume,
                                    SettingsMenu::kMusicVolume};

}  // namespace

void SettingsMenu::Awake() {
    // A level never stored starts as the mixer's own, so the first visit shows it.
    for (const char* parameter : kVolumes) {
        float level = 0.0f;
        // Without a mixer, or when GetFloat fails, the key stays unset, and ApplyStoredVolumes
        // goes on skipping it.
        if (!PlayerController::HasKey(parameter) && audioMixer &&
            audioMixer->GetFloat(parameter, level))
            PlayerController::Set(parameter, level);
    }
    if (masterSlider)
        masterSlider->onValueChanged().Add(this, [this](float) { SetMasterVolume(); });
    if (soundsSlider)
        soundsSlider->onValueChanged().Add(this, [this](float) { SetSoundsVolume(); });
    if (musicSlider) musicSlider->onValueChanged().Add(this, [this](float) { SetMusicVolume(); });
    if (notficationsToggle)
        notficationsToggle->onValueChanged().Add(this, [this](bool on) { SetNotifications(on); });
}

void SettingsMenu::Start() {
    LoadAudioMixerVolume();
    if (!PlayerController::HasKey(kNotifications)) {
        PlayerController::Set(kNotifications, "ON");
    } else if (PlayerController::GetPref(kNotifications) == "OFF" && notficationsToggle) {
        notficationsToggle->setIsOn(false);
    }
}

void SettingsMenu::LoadAudioMixerVolume() {
    const engine::Ref<engine::Slider>* sliders[] = {&masterSlider, &soundsSlider, &musicSlider};
    // Set without notifying, so that loading does not run the listeners bound in Awake and write
    // the store again.
    for (size_t i = 0; i < 3; ++i)
        if (*sliders[i])
            (*sliders[i])->SetValueWithoutNotify(PlayerController::GetFloat(kVolumes[i]));
    if (!audioMixer) return;
    for (size_t i = 0; i < 3; ++i)
        if (*sliders[i]) audioMixer->SetFloat(kVolumes[i], MixerLevel(**sliders[i]));
}

float SettingsMenu::MixerLevel(const engine::Slider& slider) {
    // Compares with the slider's own minimum, while the float overload uses kSliderMinimumDb; the
    // two agree as long as that minimum is -40. Then -40 gives -80, and -39 stays -39.
    return slider.value() <= slider.minValue() ? kSilentDb : slider.value();
}

float SettingsMenu::MixerLevel(float value) {
    return value <= kSliderMinimumDb ? kSilentDb : value;
}

void SettingsMenu::ApplyStoredVolumes(engine::AudioMixer& mixer) {
    for (const char* parameter : kVolumes)
        if (PlayerController::HasKey(parameter))
            mixer.SetFloat(parameter, MixerLevel(PlayerController::GetFloat(parameter)));
}

void SettingsMenu::SetVolume(const engine::Ref<engine::Slider>& slider, const char* parameter) {
    if (!slider) return;
    if (audioMixer) audioMixer->SetFloat(parameter, MixerLevel(*slider));
    // The raw value is stored, not the mapped one: at a lowest stop of -40 the mixer gets -80 but
    // the store keeps -40, which still fits the slider on the next load.
    PlayerController::Set(parameter, slider->value());
}

void SettingsMenu::SetMasterVolume() {
    SetVolume(masterSlider, kMasterVolume);
}

void SettingsMenu::SetSoundsVolume() {
    SetVolume(soundsSlider, kSoundsVolume);
}

void SettingsMenu::SetMusicVolume() {
    SetVolume(musicSlider, kMusicVolume);
}

void SettingsMenu::SetNotifications(bool enable) {
    PlayerController::Set(kNotifications, enable ? "ON" : "OFF");
}
