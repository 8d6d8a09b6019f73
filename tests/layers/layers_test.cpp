// The layers, held by the build: game code reaches the outside only through the platform layer, and the
// platform layer knows nothing of the game. These tests read the #include lines of every source.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Headers of the libraries the platform layer wraps; game code never names them.
bool IsWrappedLibrary(const std::string& header) {
    // Built once, as compiling a regex for every include would be slow. The whole header name must
    // match, so SDL_mixer.h falls under the first alternative, while SDL2/SDL_mixer.h, with its
    // slash, needs the second.
    static const std::regex wrapped(
        R"(^(SDL[^/]*\.h|SDL2/.*|box2d/.*|nlohmann/.*|curl/.*|sqlite3\.h|hiredis/.*|boost/.*)$)");
    return std::regex_match(header, wrapped);
}

// The folders of src/ that hold game code: every one but platform/.
std::vector<std::string> GameFolders(const fs::path& src) {
    std::vector<std::string> folders;
    for (const fs::directory_entry& e : fs::directory_iterator(src))
        if (e.is_directory() && e.path().filename() != "platform")
            folders.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting makes the list the same on each machine.
    std::ranges::sort(folders);
    return folders;
}

// The game folder a quoted include names ("blocks/x.h" -> "blocks"), or "" for anything else.
std::string GameFolderOf(const std::string& header, const std::vector<std::string>& gameFolders) {
    // This header lies directly in src/ and has no folder to be recognised by, so it gets a folder
    // name of its own and counts as game code.
    if (header == "settings.h") return "settings";
    size_t slash = header.find('/');
    if (slash == std::string::npos) return "";
    std::string folder = header.substr(0, slash);
    // The platform folder is not in the list, so "platform/log.h" yields "" here and no later rule
    // objects to it.
    return std::ranges::find(gameFolders, folder) != gameFolders.end() ? folder : "";
}

// What one include line of a source file breaks, or "" when it keeps the layers. file is relative to
// src/ with forward slashes.
std::string CheckInclude(const std::string& file, const std::string& header, bool angled,
                         const std::vector<std::string>& gameFolders) {
    const bool inPlatform = file.starts_with("platform/");
    // The search starts at 9, the length of "platform/", so it looks for a further folder.
    // platform/physics2d.h has none and is an interface header; platform/sdl/scene_drawer.h has
    // one and may include the library.
    const bool platformInterface =
        inPlatform && file.find('/', 9) == std::string::npos && file.ends_with(".h");
    // For game code the form of the include does not matter: a wrapped library is refused in
    // quotes as well as in angle brackets.
    if (!inPlatform && IsWrappedLibrary(header))
        return "game code includes <" + header + ">, a library only the platform layer may use";
    if (platformInterface && angled && IsWrappedLibrary(header))
        return "a platform header includes <" + header + ">; keep the library inside the .cpp";
    const std::string folder = angled ? "" : GameFolderOf(header, gameFolders);
    if (inPlatform && !folder.empty()) return "the platform layer includes game code \"" + header + "\"";
    // Only the header is held to this rule; core/game_manager.cpp may include other game folders.
    // An include of settings.h would be refused here too, as its folder is "settings".
    if (file == "core/game_manager.h" && !folder.empty() && folder != "core")
        return "the hub's header includes another game folder: \"" + header + "\"";
    return "";
}

// Every broken include under src, as "file:line: reason".
std::vector<std::string> Violations(const fs::path& src) {
    // Group 1 is the opening bracket or quote and group 2 the header name. Only white space may
    // precede the #, so an include behind // is not counted.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::vector<std::string> gameFolders = GameFolders(src);
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        // The generic form has forward slashes on every system, which the prefix tests in
        // CheckInclude depend on.
        const std::string file = fs::relative(e.path(), src).generic_string();
        std::ifstream in(e.path());
        std::string line;
        // The number is raised in the loop header, so lines skipped by continue are counted too
        // and the reported number is the one an editor shows.
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            std::string reason = CheckInclude(file, m[2].str(), m[1].str() == "<", gameFolders);
            if (reason.empty()) continue;
            std::string& entry = found.emplace_back(file);
            entry.append(":").append(std::to_string(number)).append(": ").append(reason);
        }
    }
    std::ranges::sort(found);
    return found;
}

}  // namespace

TEST(Layers, IncludeRulesTellEachBrokenLayerApart) {
    // A fixed list in place of GameFolders, so these cases do not depend on the folders on disk.
    const std::vector<std::string> games = {"blocks", "core", "scene", "ship"};
    struct Case {
        const char* file;
        const char* header;
        bool angled;
        bool broken;
    };
    for (Case c : {
             Case{"blocks/blocks_maker.cpp", "SDL.h", true, true},
             Case{"ship/gun_controller.h", "box2d/box2d.h", true, true},
             Case{"scene/art.cpp", "nlohmann/json.hpp", true, true},
             Case{"core/game_manager.cpp", "curl/curl.h", true, true},
             Case{"settings.cpp", "SDL2/SDL_mixer.h", true, true},
             Case{"blocks/blocks_maker.cpp", "vector", true, false},
             Case{"blocks/blocks_maker.cpp", "platform/scene.h", false, false},
             Case{"platform/physics2d.cpp", "box2d/box2d.h", true, false},
             Case{"platform/physics2d.h", "box2d/box2d.h", true, true},
             Case{"platform/sdl/scene_drawer.h", "SDL.h", true, false},
             Case{"platform/scene.cpp", "blocks/block_controller.h", false, true},
             Case{"platform/sdl/sdl_app.cpp", "scene/game_scene.h", false, true},
             Case{"platform/ui.cpp", "settings.h", false, true},
             Case{"platform/ui.cpp", "platform/log.h", false, false},
             Case{"core/game_manager.h", "blocks/blocks_maker.h", false, true},
             Case{"core/game_manager.h", "core/block_health.h", false, false},
             Case{"core/game_manager.cpp", "blocks/blocks_maker.h", false, false},
         }) {
        // Only whether a reason comes back is compared, not its wording. The box2d cases show that
        // the including file decides: allowed in physics2d.cpp, refused in physics2d.h.
        EXPECT_EQ(!CheckInclude(c.file, c.header, c.angled, games).empty(), c.broken)
            << c.file << " " << c.header;
    }
}

TEST(Layers, EverySourceKeepsItsLayer) {
    const fs::path src = BLOCKFALL_SOURCE_DIR;
    // Stops the test when the path is wrong: a folder without sources would give no violations and
    // let the test pass without having read anything.
    ASSERT_TRUE(fs::exists(src / "platform" / "scene.h")) << src;
    std::vector<std::string> found = Violations(src);
    std::string list;
    // Violations reports paths relative to src/, so the prefix is put back to make them usable
    // from the folder above.
    for (const std::string& v : found) list += "\n  src/" + v;
    EXPECT_TRUE(found.empty()) << "includes that break the layers:" << list;
}
