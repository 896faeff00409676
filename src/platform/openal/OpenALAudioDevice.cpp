/*
 * Plays clips by name through OpenAL sources. Play first collects the sources of finished voices,
 * then gets the clip's cached buffer, decoding it on first use, and starts it on a reused or new
 * source. Callers hold a voice id, which voices_ maps to a source until the voice is stopped or
 * reclaimed; after that the id is unknown and calls with it do nothing. Methods that call OpenAL
 * on behalf of a voice make this device's context current first.
 */
#include "platform/openal/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include <spdlog/spdlog.h>

namespace platform::openal {

namespace {

ALCdevice* AsDevice(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* AsContext(void* p) {
    return static_cast<ALCcontext*>(p);
}

// NaN and infinity become silence and negative gains become 0, as OpenAL accepts no negative gain.
// Values above 1 pass through.
float SafeGain(float gain) {
    return std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f;
}

// OpenAL takes only positive pitches; a pitch of 0 or less plays as slowly as it can.
float SafePitch(float pitch) {
    // Clamping would let NaN through, so a non-finite pitch plays at normal speed.
    if (!std::isfinite(pitch)) return 1.0f;
    return std::clamp(pitch, 0.001f, 16.0f);
}

// A clip name is a plain file name without extension: nothing that climbs or
// crosses folders.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

// The context is made current before the constructor runs, because the constructor already sets
// the distance model on it. On failure, whatever was opened is closed again, the context before
// its device.
std::unique_ptr<OpenALAudioDevice> OpenALAudioDevice::Open(std::filesystem::path assetsDirectory,
                                                           std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        error = "no output device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the output device refused a playback context";
        return nullptr;
    }
    return std::unique_ptr<OpenALAudioDevice>(
        new OpenALAudioDevice(std::move(assetsDirectory), device, context));
}

OpenALAudioDevice::OpenALAudioDevice(std::filesystem::path assetsDirectory, void* device,
                                     void* context)
    : assets_(std::move(assetsDirectory)), device_(device), context_(context) {
    const ALCchar* name = alcGetString(AsDevice(device_), ALC_DEVICE_SPECIFIER);
    deviceName_ = name != nullptr ? name : "unnamed device";
    // Every voice plays at the listener: no distance attenuation.
    alDistanceModel(AL_NONE);
}

// The order matters: sources go before buffers, since OpenAL does not delete a buffer still
// attached to a source, and the context is released from current use before it is destroyed and
// the device closed.
OpenALAudioDevice::~OpenALAudioDevice() {
    alcMakeContextCurrent(AsContext(context_));
    for (const auto& [voice, source] : voices_) {
        ALuint id = source;
        alSourceStop(id);
        alDeleteSources(1, &id);
    }
    for (ALuint id : freeSources_) alDeleteSources(1, &id);
    for (const auto& [name, buffer] : buffers_) {
        // Clips that failed to load have id 0 and own no OpenAL buffer.
        if (buffer.id != 0) {
            ALuint id = buffer.id;
            alDeleteBuffers(1, &id);
        }
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(context_));
    alcCloseDevice(AsDevice(device_));
}

// The first match wins: for "click" it tries sounds/click.ogg, sounds/click.wav, music/click.ogg,
// then music/click.wav. The error code overload keeps a file system error from throwing; such a
// candidate is passed over. An empty path means nothing was found.
std::filesystem::path OpenALAudioDevice::FindFile(const std::string& clipName) const {
    if (!IsPlainName(clipName)) return {};
    for (const char* folder : {"sounds", "music"}) {
        for (const char* extension : {".ogg", ".wav"}) {
            std::filesystem::path candidate = assets_ / folder / (clipName + extension);
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        }
    }
    return {};
}

// The map entry is made with id 0 before loading, and each early return leaves it so; later calls
// then find it without going back to the disk. The returned reference stays valid as clips are
// added, because std::map does not move its elements.
const OpenALAudioDevice::Buffer& OpenALAudioDevice::BufferFor(const std::string& clipName) {
    if (auto it = buffers_.find(clipName); it != buffers_.end()) return it->second;
    // A clip that fails is remembered as failed, so it is reported once.
    Buffer& buffer = buffers_[clipName];
    const std::filesystem::path file = FindFile(clipName);
    if (file.empty()) {
        spdlog::warn("sound \"{}\": no such file in {}/sounds or {}/music", clipName,
                     assets_.string(), assets_.string());
        return buffer;
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(file.string().c_str(), SFM_READ, &info);
    if (in == nullptr) {
        spdlog::warn("sound \"{}\": {} cannot be decoded ({})", clipName, file.string(),
                     sf_strerror(nullptr));
        return buffer;
    }
    if ((info.channels != 1 && info.channels != 2) || info.frames <= 0 || info.samplerate <= 0) {
        spdlog::warn("sound \"{}\": {} has {} channels and {} frames; only mono or stereo plays",
                     clipName, file.string(), info.channels, static_cast<long long>(info.frames));
        sf_close(in);
        return buffer;
    }
    // A frame holds one sample per channel: 1000 stereo frames need 2000 shorts, or 4000 bytes.
    std::vector<short> samples(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_short(in, samples.data(), info.frames);
    sf_close(in);
    if (read <= 0) {
        spdlog::warn("sound \"{}\": {} holds no samples", clipName, file.string());
        return buffer;
    }
    // Fewer frames may be decoded than the header announced; the unread tail of zeros is cut so it
    // does not play as silence.
    samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));

    // Preload can get here without Play having made the context current.
    alcMakeContextCurrent(AsContext(context_));
    // Clears any older error, so the check below speaks only for the buffer calls.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(short)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        spdlog::warn("sound \"{}\": the output device refused its samples", clipName);
        if (id != 0) alDeleteBuffers(1, &id);
        return buffer;
    }
    buffer.id = id;
    return buffer;
}

bool OpenALAudioDevice::Preload(const std::string& clipName) {
    return BufferFor(clipName).id != 0;
}

// Moves sources that have ended back to the free list, detaching their buffers. Paused voices
// stay. The caller must have made the context current.
void OpenALAudioDevice::ReclaimFinished() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        ALint state = AL_STOPPED;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            alSourcei(it->second, AL_BUFFER, 0);
            freeSources_.push_back(it->second);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns 0 when nothing was started: an invalid clip, one that did not load, or no source to be
// had.
engine::VoiceId OpenALAudioDevice::Play(const engine::VoiceRequest& request) {
    if (!request.clip.valid()) return 0;
    alcMakeContextCurrent(AsContext(context_));
    ReclaimFinished();
    const Buffer& buffer = BufferFor(request.clip.name);
    if (buffer.id == 0) return 0;

    ALuint source = 0;
    if (!freeSources_.empty()) {
        source = freeSources_.back();
        freeSources_.pop_back();
    } else {
        alGetError();
        alGenSources(1, &source);
        // A failure here is how the device's limit on sources shows up, so the sound is dropped
        // rather than another voice cut off.
        if (alGetError() != AL_NO_ERROR) {
            spdlog::debug("sound \"{}\" dropped: every output voice is busy", request.clip.name);
            return 0;
        }
    }
    // A reused source still carries its last voice's settings, so each one is set again.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer.id));
    alSourcei(source, AL_LOOPING, request.loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, SafeGain(request.gain));
    alSourcef(source, AL_PITCH, SafePitch(request.pitch));
    alSourcePlay(source);
    // Started and then paused, the source is in the paused state. Left unstarted it would be in
    // the initial state, which ReclaimFinished collects and PauseAll does not resume.
    if (paused_) alSourcePause(source);

    const engine::VoiceId voice = next_++;
    // 0 means no voice, so numbering skips it after wrapping around.
    if (next_ == 0) next_ = 1;
    voices_[voice] = source;
    return voice;
}

void OpenALAudioDevice::Stop(engine::VoiceId voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(AsContext(context_));
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    freeSources_.push_back(it->second);
    voices_.erase(it);
}

void OpenALAudioDevice::SetGain(engine::VoiceId voice, float gain) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(AsContext(context_));
    alSourcef(it->second, AL_GAIN, SafeGain(gain));
}

void OpenALAudioDevice::SetPitch(engine::VoiceId voice, float pitch) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    alcMakeContextCurrent(AsContext(context_));
    alSourcef(it->second, AL_PITCH, SafePitch(pitch));
}

// A paused voice counts as playing. A finished one gives false even before it is reclaimed.
bool OpenALAudioDevice::IsPlaying(engine::VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    alcMakeContextCurrent(AsContext(context_));
    ALint state = AL_STOPPED;
    alGetSourcei(it->second, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenALAudioDevice::PauseAll(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    alcMakeContextCurrent(AsContext(context_));
    for (const auto& [voice, source] : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Only sources in the matching state are touched: playing a stopped one on resume would
        // start an ended sound again from its beginning.
        if (paused && state == AL_PLAYING) alSourcePause(source);
        if (!paused && state == AL_PAUSED) alSourcePlay(source);
    }
}

}  // namespace platform::openal
