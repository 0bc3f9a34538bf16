/*
 * Gives each audio test a fresh game loop, the silent backend, an active scene and a temp folder,
 * and clears up afterwards. Wav writes a sound file through WriteWav and loads it as a clip,
 * Source creates an object to play it, and Frames moves the clock by fixed steps.
 */
#pragma once
// A live scene, the silent audio backend and a temp folder for hand-made sound files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/game_loop.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace apex::test {

// A 16-bit PCM WAV of `frames` frames of a quiet square wave.
inline void WriteWav(const std::string& path, int rate, int channels, int frames) {
    // Values are written as they lie in memory, which gives the little-endian fields of RIFF on a
    // little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream o(path, std::ios::binary);
    const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, plus the
    // samples.
    u32(o, 36 + data);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, static_cast<uint16_t>(channels));
    u32(o, static_cast<uint32_t>(rate));
    u32(o, static_cast<uint32_t>(rate * channels * 2));
    u16(o, static_cast<uint16_t>(channels * 2));
    u16(o, 16);
    o.write("data", 4);
    u32(o, data);
    for (int i = 0; i < frames * channels; ++i) {
        int16_t s = (i / 50) % 2 ? 2000 : -2000;
        o.write(reinterpret_cast<const char*>(&s), 2);
    }
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Audio::UseSilent();
        SceneManager::Activate(std::make_unique<Scene>("AudioTest"));
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = (std::filesystem::temp_directory_path() / ("apex-audio-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        Log::ClearRecent();
    }
    void TearDown() override {
        GameLoop::Reset();
        Audio::UseSilent();
        std::error_code ec;
        // The error_code form does not throw if the folder cannot be removed.
        std::filesystem::remove_all(dir, ec);
    }
    std::shared_ptr<AudioClip> Wav(const std::string& name, float seconds, int rate = 8000) {
        std::string path = dir + "/" + name + ".wav";
        WriteWav(path, rate, 1, static_cast<int>(seconds * rate));
        return AudioClip::FromFile(name, path);
    }
    AudioSource* Source() { return GameObject::Create("speaker")->AddComponent<AudioSource>(); }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) GameLoop::Step(dt);
    }
    std::string dir;
};

}  // namespace apex::test
