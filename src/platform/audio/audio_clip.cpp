/*
 * Finds sound files, reads their format and length from the container, and has the current backend
 * decode them. Load turns a clip name into a path and calls FromFile, which picks the WAV or Ogg
 * reader by extension. The readers only walk headers to fill an Info; the samples are left to the
 * backend's Prepare. A clip is tracked for low-memory release once it has been prepared.
 */
#include "platform/audio/audio_clip.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {

// Both formats store numbers with the low byte first, so they are assembled by byte, whatever the
// machine's order or alignment. The top byte is widened first because shifting it as an int could
// reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int64_t I64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

struct Info {
    int frequency = 0, channels = 0;
    int64_t frames = 0;
};

// Length from the RIFF header: data bytes over the frame size.
bool ReadWav(const std::vector<unsigned char>& b, Info& info, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    // Chunks start after the 12-byte RIFF header, each with a 4-byte tag and a 4-byte size.
    size_t at = 12;
    int blockAlign = 0;
    bool haveData = false;
    uint32_t dataBytes = 0;
    while (at + 8 <= b.size()) {
        const unsigned char* h = b.data() + at;
        uint32_t size = U32(h + 4);
        if (std::memcmp(h, "fmt ", 4) == 0) {
            // The offsets below count from the chunk's tag: 8 header bytes, then channels at 2,
            // rate at 4 and block align at 12 within the body.
            if (size < 16 || at + 8 + 16 > b.size()) break;
            info.channels = U16(h + 10);
            info.frequency = static_cast<int>(U32(h + 12));
            blockAlign = U16(h + 20);
        } else if (std::memcmp(h, "data", 4) == 0) {
            haveData = true;
            // A truncated file plays what is there.
            dataBytes = static_cast<uint32_t>(std::min<size_t>(size, b.size() - at - 8));
            // The walk ends at the first "data" chunk, so "fmt " has to come before it; otherwise
            // the check below rejects the file.
            break;
        }
        // Chunk bodies are padded to an even size. A 16-byte "fmt " at 12 puts the next chunk at
        // 36, while a 17-byte one puts it at 38.
        at += 8 + size + (size & 1);
    }
    if (!info.frequency || !info.channels || !blockAlign) {
        error = "no usable \"fmt \" chunk";
        return false;
    }
    if (!haveData) {
        error = "no \"data\" chunk";
        return false;
    }
    // With 4-byte frames, 176400 data bytes make 44100 frames, one second at 44100 Hz.
    info.frames = dataBytes / blockAlign;
    return true;
}

// Length from the Ogg pages: the last page's granule position counts the stream's frames.
bool ReadOgg(const std::vector<unsigned char>& b, Info& info, std::string& error) {
    size_t at = 0;
    uint32_t serial = 0;
    bool first = true;
    int64_t granule = -1;
    while (at < b.size()) {
        if (at + 27 > b.size() || std::memcmp(b.data() + at, "OggS", 4) != 0) {
            error = "damaged Ogg page at byte " + std::to_string(at);
            return false;
        }
        const unsigned char* h = b.data() + at;
        // A page is 27 fixed bytes, a table of segment sizes and the body, whose length is the sum
        // of that table.
        int segments = h[26];
        if (at + 27 + segments > b.size()) {
            error = "damaged Ogg page at byte " + std::to_string(at);
            return false;
        }
        size_t body = 0;
        for (int i = 0; i < segments; ++i) body += h[27 + i];
        const unsigned char* data = h + 27 + segments;
        if (at + 27 + segments + body > b.size()) {
            error = "truncated Ogg page at byte " + std::to_string(at);
            return false;
        }
        if (first) {
            serial = U32(h + 14);
            // The first page must carry the Vorbis identification header: packet type 1, "vorbis",
            // a 4-byte version, then channels at 11 and rate at 12.
            if (body < 30 || data[0] != 1 || std::memcmp(data + 1, "vorbis", 6) != 0) {
                error = "not an Ogg Vorbis stream";
                return false;
            }
            info.channels = data[11];
            info.frequency = static_cast<int>(U32(data + 12));
            first = false;
        } else if (U32(h + 14) == serial && I64(h + 6) >= 0) {
            granule = I64(h + 6);
        }
        at += 27 + segments + body;
    }
    if (first || !info.frequency || !info.channels) {
        error = "empty Ogg file";
        return false;
    }
    info.frames = granule < 0 ? 0 : granule;
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError("audio clip \"" + name + "\": cannot read " + path);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Info info;
    std::string error;
    bool isOgg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
    if (!(isOgg ? ReadOgg(bytes, info, error) : ReadWav(bytes, info, error)))
        throw DataError("audio clip \"" + name + "\": " + path + ": " + error);
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = name;
    clip->path_ = path;
    clip->frequency_ = info.frequency;
    clip->channels_ = info.channels;
    clip->frames_ = info.frames;
    // Decoding here brings a file the backend cannot play to light at load time rather than at the
    // first Play.
    Audio::backend().Prepare(*clip);
    Audio::Track(clip);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    if (name.empty()) return nullptr;
    if (!Assets::IsSafeName(name)) throw DataError("audio clip \"" + name + "\": not a valid clip name");
    // The .ogg file wins when both exist.
    for (const char* ext : {".ogg", ".wav"}) {
        std::string rel = "audio/" + name + ext;
        if (Assets::Exists(rel)) return FromFile(name, Assets::Path(rel));
    }
    return nullptr;
}

}  // namespace apex
