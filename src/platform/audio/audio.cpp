/*
 * Keeps the state and clock of each sound and passes changes on to one device shared by the whole
 * application. A source counts its own time in onFrame() without asking the device, so sounds also
 * end on time with the null device.
 */
#include "platform/audio/audio.h"

#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>

namespace tvk {
namespace {
float g_volume = 1;
NullAudioDevice g_nullDevice;
AudioDevice* g_device = &g_nullDevice;
}  // namespace

float AudioListener::volume() {
    return g_volume;
}
void AudioListener::setVolume(float v) {
    if (v == g_volume) return;
    g_volume = v;
    g_device->setMasterVolume(v);
}
void AudioListener::setDevice(AudioDevice* device) {
    // g_device is never null, so callers need no check. The new device is told the volume here
    // because setVolume() skips unchanged values.
    g_device = device ? device : &g_nullDevice;
    g_device->setMasterVolume(g_volume);
}
AudioDevice* AudioListener::device() {
    return g_device;
}

void PendingAudioDevice::start(AudioSource& source) {
    stop(source);
    playing_.push_back(&source);
}

void PendingAudioDevice::stop(AudioSource& source) {
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &source), playing_.end());
}

void PendingAudioDevice::handOver(AudioDevice& device) {
    // Switched first, so later calls from the sources reach the new device.
    AudioListener::setDevice(&device);
    std::vector<AudioSource*> playing;
    playing.swap(playing_);
    for (AudioSource* source : playing) {
        device.start(*source);
        if (source->isPaused()) device.pause(*source);
    }
}

AudioSource::~AudioSource() {
    // PendingAudioDevice keeps raw pointers, so a source must leave the device before it dies.
    // playing_ stays true during a pause, which covers paused sources.
    if (playing_) g_device->stop(*this);
}

void AudioSource::play() {
    if (!clip) return;
    if (playing_) g_device->stop(*this);
    playing_ = true;
    paused_ = false;
    time_ = 0;
    g_device->start(*this);
    if (engine().tracing()) engine().trace("sound", {{"clip", clip->name}});
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    g_device->pause(*this);
}

void AudioSource::unPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    g_device->resume(*this);
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    paused_ = false;
    time_ = 0;
    g_device->stop(*this);
}

void AudioSource::setVolume(float v) {
    if (v == volume) return;
    volume = v;
    if (playing_) g_device->volumeChanged(*this);
}

float AudioSource::playedPitch() const {
    // std::clamp would let NaN through. The lower bound also keeps playedLength() from dividing by
    // zero.
    if (std::isnan(pitch)) return 1;  // the clip plays as recorded
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

float AudioSource::playedLength() const {
    return clip ? clip->length / playedPitch() : 0;
}

void AudioSource::onStart() {
    if (playOnAwake) play();
}

void AudioSource::onFrame() {
    if (!isPlaying() || !clip) return;
    time_ += engine().time().unscaledDelta;
    const float length = playedLength();
    if (time_ < length) return;
    // With a length of 0 the while would never end, so such a loop stops instead. Otherwise the
    // excess carries over: 2.3 seconds with a length of 1 leaves 0.3.
    if (loop && length > 0) {
        while (time_ >= length)
            time_ -= length;
    } else {
        stop();
    }
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace tvk
