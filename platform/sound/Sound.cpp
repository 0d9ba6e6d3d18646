/*
 * Plays a PCM WAVE image held in memory. PlaySound takes the image's length from its RIFF header,
 * has ParseWave check the chunks, and passes the bytes to the installed player or, when there is
 * none, to the default Qt audio output. The installed player is shared state, read and replaced
 * under g_playerLock.
 */
#include "sound/Sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTimer>

#include <cstring>
#include <mutex>

namespace {

std::mutex g_playerLock;
SoundPlayer g_player;

// The top byte is widened before the shift, as a value of 128 or more would not fit a signed int.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The device's player: the samples pushed into an audio sink, an event loop of this thread
// run until the sink has played them (or longer than they last, plus a margin).
BOOL PlayOnDevice(const unsigned char* wave, size_t size)
{
    WaveInfo info;
    // The event loop and timer below need an application object, so without one nothing is played.
    if (!ParseWave(wave, size, &info) || !QCoreApplication::instance())
        return FALSE;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return FALSE;
    QAudioFormat format;
    format.setChannelCount(info.channels);
    format.setSampleRate(info.sampleRate);
    format.setSampleFormat(info.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return FALSE;
    // The buffer reads from samples and the sink from the buffer; declared in this order, they are
    // destroyed in reverse, after their user.
    QByteArray samples(reinterpret_cast<const char*>(wave + info.dataOffset), static_cast<qsizetype>(info.dataSize));
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State s) {
        if (s == QAudio::IdleState || s == QAudio::StoppedState)
            loop.quit();
    });
    const int bytesPerSecond = info.sampleRate * info.channels * (info.bitsPerSample / 8);
    // 88200 bytes of 16-bit stereo at 44100 Hz make 176400 bytes a second, so 500 ms; the loop
    // ends after 2500 ms at the latest.
    const int ms = bytesPerSecond > 0 ? static_cast<int>(1000.0 * static_cast<double>(info.dataSize) / bytesPerSecond) : 0;
    QTimer::singleShot(ms + 2000, &loop, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError)
        return FALSE;
    loop.exec();
    sink.stop();
    return TRUE;
}

}  // namespace

size_t WaveImageSize(const unsigned char* wave)
{
    if (!wave || std::memcmp(wave, "RIFF", 4) != 0 || std::memcmp(wave + 8, "WAVE", 4) != 0)
        return 0;
    // The RIFF length leaves out the first 8 bytes: a field of 36 means an image of 44.
    return 8 + static_cast<size_t>(Le32(wave + 4));
}

bool ParseWave(const unsigned char* wave, size_t size, WaveInfo* info)
{
    if (!wave || size < 12 || std::memcmp(wave, "RIFF", 4) != 0 || std::memcmp(wave + 8, "WAVE", 4) != 0)
        return false;
    WaveInfo w;
    bool fmt = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t len = Le32(wave + at + 4);
        const size_t body = at + 8;
        // Compared by subtraction, so a huge length cannot wrap round; the loop condition keeps
        // body within size.
        if (len > size - body)
            return false;
        if (std::memcmp(wave + at, "fmt ", 4) == 0 && len >= 16) {
            if (Le16(wave + body) != 1)   // PCM only
                return false;
            w.channels = Le16(wave + body + 2);
            w.sampleRate = static_cast<int>(Le32(wave + body + 4));
            w.bitsPerSample = Le16(wave + body + 14);
            fmt = true;
        } else if (std::memcmp(wave + at, "data", 4) == 0) {
            w.dataOffset = body;
            w.dataSize = len;
        }
        // Chunks start at even offsets: one at 12 with 5 bytes has its body at 20, and the next
        // starts at 26.
        at = body + len + (len & 1);
    }
    // A data body starts at 20 or later, so offset 0 can stand for no data chunk.
    if (!fmt || w.dataOffset == 0 || w.channels < 1 || w.channels > 2 || w.sampleRate < 1000 ||
        w.sampleRate > 192000 || (w.bitsPerSample != 8 && w.bitsPerSample != 16))
        return false;
    // Filled in only on success; PlaySound passes null just to check the image.
    if (info)
        *info = w;
    return true;
}

void SetSoundPlayer(SoundPlayer player)
{
    std::lock_guard<std::mutex> lock(g_playerLock);
    // An empty player brings back playback on the device.
    g_player = std::move(player);
}

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags)
{
    if (!sound || !(flags & SND_MEMORY))
        return FALSE;
    const auto* wave = reinterpret_cast<const unsigned char*>(sound);
    const size_t size = WaveImageSize(wave);
    if (!ParseWave(wave, size, nullptr))
        return FALSE;
    SoundPlayer player;
    {
        std::lock_guard<std::mutex> lock(g_playerLock);
        // The player is copied under the lock but called outside it, so a long sound does not
        // block SetSoundPlayer, and a player may call that itself.
        player = g_player;
    }
    return player ? player(wave, size) : PlayOnDevice(wave, size);
}
