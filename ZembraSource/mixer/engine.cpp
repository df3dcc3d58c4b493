// First cut of the engine: the interface in place, voices not mixed yet.
#include "mixer/mixer.h"

#include <cstring>

namespace mixer {

struct Engine::State {
  bool running = false;
  float globalVolume = 1.0f;
  unsigned maxActive = kDefaultMaxActiveVoices;
};

AudioSource::~AudioSource() { stop(); }
void AudioSource::stop() {
  if (engine_) engine_->stopAudioSource(*this);
}

Bus::Bus() { channels = 2; }
Bus::~Bus() { stop(); }
AudioSourceInstance* Bus::createInstance() { return nullptr; }
Handle Bus::play(AudioSource&, float, float, bool) { return 0; }
Handle Bus::handle() const { return busHandle_; }

Engine::Engine() : state_(std::make_unique<State>()) {}
Engine::~Engine() { deinit(); }
int Engine::init(unsigned, Backend, unsigned, unsigned, unsigned) {
  state_->running = true;
  return kOk;
}
void Engine::deinit() { state_->running = false; }
bool Engine::isRunning() const { return state_->running; }
void Engine::mix(float* out, unsigned frames) { std::memset(out, 0, sizeof(float) * 2 * frames); }
void Engine::mixSigned16(int16_t* out, unsigned frames) { std::memset(out, 0, sizeof(int16_t) * 2 * frames); }
Handle Engine::play(AudioSource&, float, float, bool, Handle) { return 0; }
void Engine::stop(Handle) {}
void Engine::stopAudioSource(AudioSource&) {}
void Engine::stopAll() {}
void Engine::scheduleStop(Handle, double) {}
void Engine::setPause(Handle, bool) {}
bool Engine::getPause(Handle) const { return false; }
void Engine::setVolume(Handle, float) {}
float Engine::getVolume(Handle) const { return 0.0f; }
void Engine::setPan(Handle, float) {}
void Engine::setLooping(Handle, bool) {}
void Engine::setRelativePlaySpeed(Handle, float) {}
bool Engine::isValidVoiceHandle(Handle) const { return false; }
unsigned Engine::getActiveVoiceCount() const { return 0; }
unsigned Engine::getMaxActiveVoiceCount() const { return state_->maxActive; }
void Engine::setMaxActiveVoiceCount(unsigned count) { state_->maxActive = count; }
void Engine::setGlobalVolume(float v) { state_->globalVolume = v; }
float Engine::getGlobalVolume() const { return state_->globalVolume; }
unsigned Engine::getBackendSamplerate() const { return state_->running ? kSampleRate : 0; }
unsigned Engine::getBackendChannels() const { return state_->running ? 2 : 0; }
unsigned Engine::getBackendBufferSize() const { return kDeviceBufferFrames; }
const char* Engine::getBackendString() const { return nullptr; }
bool Engine::deviceIsFloat() const { return true; }

Wav::~Wav() { stop(); }
bool Wav::loadMem(const uint8_t*, size_t) { return false; }
bool Wav::load(const char*) { return false; }
bool Wav::loadRawFloat(const float*, size_t, unsigned, float) { return false; }
double Wav::lengthSeconds() const { return 0.0; }
AudioSourceInstance* Wav::createInstance() { return nullptr; }

struct WavStream::Data {};
WavStream::~WavStream() { stop(); }
bool WavStream::loadMem(const uint8_t*, size_t, bool) { return false; }
bool WavStream::load(const char*) { return false; }
bool WavStream::loadFile(std::FILE*) { return false; }
double WavStream::lengthSeconds() const { return 0.0; }
AudioSourceInstance* WavStream::createInstance() { return nullptr; }

} // namespace mixer
