// A fresh data folder per test, and a store built the way the scene builds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "persistence/data_manager.h"
#include "platform/scene.h"
#include "platform/storage.h"
#include "scene/game_scene.h"
#include "settings.h"
#include "support/temp_data_dir.h"

// Every field, compared through the JSON form (which names them all).
inline void ExpectRecord(const TALMO::Data& actual, const TALMO::Data& expected) {
    EXPECT_EQ(TALMO::ToJsonText(actual), TALMO::ToJsonText(expected));
}

class PersistenceTest : public ::testing::Test {
  protected:
    ~PersistenceTest() override { scene.reset(); }

    // A new scene holding one store (so one load), the way a scene reload makes it.
    TALMO::DataManager& MakeStore(bool skipLoad = false) {
        scene.reset();
        scene = std::make_unique<platform::Scene>();
        TALMO::DataManager* store = nullptr;
        scene->Load([&](platform::Scene& s) {
            store = &BuildSaveStore(s);
            store->skipLoad = skipLoad;
        });
        return *store;
    }

    std::string PathOf(const std::string& file) const { return (folder / file).string(); }
    bool Has(const std::string& file) const { return std::filesystem::exists(PathOf(file)); }

    // The file form written independently of the store: units XOR key, as UTF-8.
    static std::string Scramble(std::string_view json) { return Scramble(json, settings::SaveFileKey()); }
    static std::string Scramble(std::string_view json, const std::array<uint8_t, 9>& key) {
        std::string out;
        for (size_t i = 0; i < json.size(); ++i) {
            unsigned u = static_cast<unsigned char>(json[i]) ^ key[i % key.size()];
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    }
    void WriteRaw(const std::string& file, std::string_view bytes) const {
        platform::Storage::WriteBytes(PathOf(file), bytes);
    }
    void WriteJson(const std::string& file, std::string_view json) const { WriteRaw(file, Scramble(json)); }

    TempDataDir folder{"persist"};
    std::unique_ptr<platform::Scene> scene;
};
