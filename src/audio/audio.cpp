// Module state, start-up and the opening of sounds.
#include "audio/audio.h"
#include "audio/backend.h"
#include "audio/decoder.h"
#include "audio/memory_stream.h"
#include "audio/sound.h"
#include "audio/stream_worker.h"
#include "audio/streamed_source.h"

#include <new>
#include <string>
#include <vector>

namespace tovrak::audio {
namespace {

// Members are destroyed in reverse order, so at exit the device goes first, while the mixer it
// pulls from still exists.
struct AudioState {
    Mixer mixer;
    std::unique_ptr<AudioBackend> backend;
    std::unique_ptr<OutputDevice> device;
};

AudioState state;

// Items separated by ";"; an empty item after a final ";" is not an item.
std::vector<std::string> SplitItems(const std::string &list) {
    std::vector<std::string> items;
    size_t begin = 0;
    // An empty item in the middle is kept, so "a;;b" gives three items, while "a;" ends with begin
    // at 2, the size, and gives one.
    while (begin < list.size()) {
        const size_t end = list.find(';', begin);
        if (end == std::string::npos) {
            items.push_back(list.substr(begin));
            break;
        }
        items.push_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

// Splits at the first ":"; without one the whole item is the first part.
std::pair<std::string, std::string> SplitPair(const std::string &item) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) return {item, ""};
    return {item.substr(0, colon), item.substr(colon + 1)};
}

std::string JoinExtensions(const std::string &extensions) {
    std::string joined;
    size_t begin = 0;
    for (;;) {
        const size_t comma = extensions.find(',', begin);
        // For the last part comma is npos, so the count is larger than what is left and substr
        // stops at the end of the string.
        joined += extensions.substr(begin, comma - begin);
        if (comma == std::string::npos) break;
        joined += ", ";
        begin = comma + 1;
    }
    return joined;
}

// Decoders read a copy of the bytes: the engine stream stays the script's alone.
std::unique_ptr<Decoder> OpenCopy(IStream *stream) {
    // The device doubles as the sign that audio is open; without it nothing is copied or decoded.
    if (!stream || !state.device) return nullptr;
    MemoryStream *copy = MemoryStream::CopyOf(stream);
    if (!copy) return nullptr;
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = OpenDecoder(copy, state.mixer.rate());
    } catch (const std::bad_alloc &) {
        // no decoder, like a file that is not a sound; the copy goes below either way
    }
    // The decoder holds its own reference, so this leaves the copy to live as long as the decoder;
    // with no decoder it is freed here.
    copy->drop();
    return decoder;
}

// The decoder and its copy of the bytes are gone on return and only the samples stay. Null covers
// both data that does not open and a sound DecodeAll refuses.
std::shared_ptr<PcmData> LoadWhole(IStream *stream) {
    std::unique_ptr<Decoder> decoder = OpenCopy(stream);
    return decoder ? DecodeAll(*decoder) : nullptr;
}

} // namespace

Mixer &GetMixer() {
    return state.mixer;
}

bool InitAudioWith(Log &log, std::unique_ptr<AudioBackend> backend) {
    // A second start closes the earlier device first, so a failure below leaves no device and
    // OpenSound returns null.
    DeinitAudio();

    const std::vector<std::string> devices = SplitItems(backend->deviceList());
    if (devices.empty()) {
        LogError(log) << "No available audio devices";
        return false;
    }
    for (const std::string &item : devices) {
        const auto [name, description] = SplitPair(item);
        LogInfo(log) << "Available audio device: " << name << " (" << description << ")";
    }

    const std::vector<std::string> formats = SplitItems(backend->formatList());
    if (formats.empty()) {
        LogError(log) << "No supported audio file formats";
        return false;
    }
    for (const std::string &item : formats) {
        // Format items put the description first, the reverse of device items, which start with
        // the name.
        const auto [description, extensions] = SplitPair(item);
        LogInfo(log) << "Supported file format: " << JoinExtensions(extensions) << " ("
                     << description << ")";
    }

    // Set before opening, because the device pulls from the mixer as soon as it exists.
    state.mixer.setRate(44100);
    std::unique_ptr<OutputDevice> device;
    try {
        device = backend->openDefault(state.mixer);
    } catch (const std::exception &) {
        // no memory or no thread for the device: the game runs without sound instead
        device = OpenNullDevice(state.mixer);
    }
    if (!device) {
        LogError(log) << "Could not open default audio device";
        return false;
    }
    // A missing worker does not fail the start: loaded sounds and effects are decoded by the
    // caller and do not need it.
    if (!StartStreamWorker())
        LogEntry(log, LOG_WARNING) << "Could not start the sound streaming thread: streamed "
                                      "sounds stay silent";
    // Read now, since device is null once it has moved into the state.
    const std::string name = device->name();
    state.backend = std::move(backend);
    state.device = std::move(device);
    LogInfo(log) << "Opened default audio device: " << name;
    return true;
}

bool InitAudio(Log &log) {
    return InitAudioWith(log, CreateSdlBackend());
}

void DeinitAudio() {
    // The device goes first, so it no longer pulls from the mixer while the streaming thread
    // stops, and it never outlives its backend. The mixer stays, since living sounds still refer
    // to it.
    state.device.reset();
    StopStreamWorker();
    state.backend.reset();
}

// Running out of memory gives null, as any sound that cannot be opened does.
ISound *OpenSound(IStream *stream, bool streaming) try {
    if (streaming) {
        std::unique_ptr<Decoder> decoder = OpenCopy(stream);
        if (!decoder) return nullptr;
        auto source = std::make_shared<StreamedSource>(std::move(decoder));
        // If AddStreamedSource throws, this holder drops the sound and the handler below returns
        // null; release then passes the reference to the caller.
        std::unique_ptr<Sound, void (*)(Sound *)> sound(new Sound(state.mixer, source),
                                                        [](Sound *s) { s->drop(); });
        AddStreamedSource(std::move(source));
        return sound.release();
    }
    // DecodeAll limits the length, so a very long sound may open only when streamed.
    std::shared_ptr<PcmData> pcm = LoadWhole(stream);
    if (!pcm) return nullptr;
    return new Sound(state.mixer, std::move(pcm));
} catch (const std::bad_alloc &) {
    return nullptr;
}

// Effects are decoded whole, because overlapping plays read the same samples, each from its own
// position.
ISoundEffect *OpenSoundEffect(IStream *stream) try {
    std::shared_ptr<PcmData> pcm = LoadWhole(stream);
    if (!pcm) return nullptr;
    return new SoundEffect(state.mixer, std::move(pcm));
} catch (const std::bad_alloc &) {
    return nullptr;
}

} // namespace tovrak::audio
