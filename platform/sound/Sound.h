// Sounds: a WAVE image played from memory through Qt Multimedia (PlaySound's SND_MEMORY
// form). Tests put a recording player in place of the device.
#pragma once

#include <cstddef>
#include <functional>

#include "base/dynlib.h"
#include "base/wintypes.h"

enum : DWORD {
    SND_SYNC = 0x0000,
    SND_ASYNC = 0x0001,
    SND_NODEFAULT = 0x0002,
    SND_MEMORY = 0x0004,
};

// Plays the WAVE image (RIFF, PCM 8 or 16 bits) and returns when it has ended. FALSE when it
// is no such image or no output device plays it. Only the SND_MEMORY form exists: sound is
// the image's address and its size is read from its RIFF header; there is never a default
// sound.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);

// The player that PlaySound hands a valid image to (null: the audio device's).
using SoundPlayer = std::function<BOOL(const unsigned char* wave, size_t size)>;
void SetSoundPlayer(SoundPlayer player);

// The PCM layout of a WAVE image; false when it is none (sizes checked against the image).
struct WaveInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    size_t dataOffset = 0;
    size_t dataSize = 0;
};
bool ParseWave(const unsigned char* wave, size_t size, WaveInfo* info);
// The image's size from its RIFF header (8 + the chunk size), 0 when it is none.
size_t WaveImageSize(const unsigned char* wave);
