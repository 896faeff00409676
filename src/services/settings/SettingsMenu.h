#pragma once

#include <memory>

#include "engine/AudioMixer.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"

// The settings screen's volumes and notifications switch. The three sliders set
// the mixer's "MasterVolume", "SoundsVolume" and "MusicVolume" (decibels) at
// once, as they move, and keep their values in the preference store under the
// same names; the toggle keeps "ON" or "OFF" under "Notifications". Lives with
// the settings screen; binds its own controls when it wakes.
class SettingsMenu : public engine::Behaviour {
  public:
    static constexpr const char* kMasterVolume = "MasterVolume";
    static constexpr const char* kSoundsVolume = "SoundsVolume";
    static constexpr const char* kMusicVolume = "MusicVolume";
    static constexpr const char* kNotifications = "Notifications";
    // The sliders' range: decibels, evenly spaced to the ear (every step is the
    // same loudness ratio); the lowest stop silences the group.
    static constexpr float kSliderMinimumDb = -40.0f;
    static constexpr float kSliderMaximumDb = 0.0f;
    static constexpr float kSilentDb = -80.0f;

    std::shared_ptr<engine::AudioMixer> audioMixer;
    engine::Ref<engine::Slider> masterSlider;
    engine::Ref<engine::Slider> soundsSlider;
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<engine::Toggle> notficationsToggle;

    void LoadAudioMixerVolume();
    void SetMasterVolume();
    void SetSoundsVolume();
    void SetMusicVolume();
    void SetNotifications(bool enable);

    // What the mixer gets for a slider's value: the value itself, but silence
    // at the slider's lowest stop.
    static float MixerLevel(const engine::Slider& slider);
    // The same for a stored value.
    static float MixerLevel(float value);
    // Sets the mixer's three levels from the stored values, those that exist: the
    // game's start does this so the player's volumes hold before any visit here.
    static void ApplyStoredVolumes(engine::AudioMixer& mixer);

  protected:
    void Awake() override;
    void Start() override;

  private:
    void SetVolume(const engine::Ref<engine::Slider>& slider, const char* parameter);
};
