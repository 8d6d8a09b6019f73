// The save file as the store reads it: bytes -> unscrambled text -> the save record. A file that reads
// must write back to one that reads the same; one that does not must say why.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "persistence/data_manager.h"
#include "platform/json.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::array<uint8_t, 9> key = settings::SaveFileKey();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TALMO::Data record;
    std::string error;
    if (!TALMO::DataManager::DecodeFile(bytes, key, record, error)) {
        FUZZ_CHECK(!error.empty(), "a refused file says why");
        return 0;
    }
    const std::string text = platform::json::WriteRecord(record);
    TALMO::Data back;
    FUZZ_CHECK(TALMO::DataManager::DecodeFile(TALMO::DataManager::Scramble(text, key), key, back, error),
               "what the store writes, it reads");
    FUZZ_CHECK(platform::json::WriteRecord(back) == text, "a record survives a save and a load");
    return 0;
}
