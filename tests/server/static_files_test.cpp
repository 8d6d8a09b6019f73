// The browser game's files served beside /score.php: what is served, compressed or not, and every
// way of reaching outside the folder or a file that is not part of the page refused.
#include "static_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server_fixture.h"

using namespace scores;

namespace {

// Fills a temporary web folder, starts a real server over it and asks for the files over HTTP.
// SetUp gives each fixture test its own folder and server, and Get opens a new connection for each
// request. The folder holds files to serve next to files to refuse, so many of the 404 checks aim
// at something that does exist. The two tests at the end call the header parser and StaticFiles
// directly, without a server.
void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class StaticFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Write(folder / "web/index.html", "<html>game</html>");
        Write(folder / "web/blockfall.js", "raw script");
        // The twin's text differs from the script's, so a reply's body tells which file was sent.
        // It is written after the script because a twin older than its file is not used.
        Write(folder / "web/blockfall.js.gz", "gzip script");
        // The length is given because the data starts with a NUL, at which a C string would end.
        Write(folder / "web/blockfall.wasm", std::string("\0asm", 4));
        Write(folder / "web/sub/pic.png", "png");
        Write(folder / "web/.hidden.txt", "hidden");
        Write(folder / "web/notes.md", "not part of the page");
        Write(folder / "secret.txt", "outside");
        // The link's own path lies inside the web folder and has a servable ending; only its
        // target is outside.
        std::filesystem::create_symlink(folder / "secret.txt", folder / "web/link.txt");
        ServerOptions options = RunningServer::Options();
        options.webRoot = folder / "web";
        server = std::make_unique<RunningServer>(OpenStore("sqlite:" + folder / "scores.db"), options);
    }
    HttpReply Get(const std::string& target, const std::string& acceptEncoding = "") {
        TestConnection c(server->port);
        std::vector<std::pair<std::string, std::string>> headers;
        // With no encoding given the header is left out entirely, as from a client that says
        // nothing about compression.
        if (!acceptEncoding.empty()) headers.emplace_back("Accept-Encoding", acceptEncoding);
        auto reply = c.Exchange(RequestText("GET", target, headers));
        return reply ? *reply : HttpReply{};
    }

    // Declared before server so that it is destroyed after it: the server stops before its
    // database and web files are removed.
    TempFolder folder;
    std::unique_ptr<RunningServer> server;
};

TEST_F(StaticFilesTest, ServesThePageItsFilesAndTheHallOfFameBesideTheApi) {
    HttpReply page = Get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>game</html>");
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");

    // The query is not part of the file name: the lookup and the content type both go by the path
    // before the "?".
    HttpReply wasm = Get("/blockfall.wasm?v=2");
    EXPECT_EQ(wasm.status, 200);
    EXPECT_EQ(wasm.Header("content-type"), "application/wasm");
    EXPECT_EQ(wasm.body, std::string("\0asm", 4));
    EXPECT_EQ(Get("/sub/pic.png").body, "png");

    HttpReply hall = Get("/hall-of-fame");
    EXPECT_EQ(hall.status, 200);
    EXPECT_NE(hall.body.find("<html"), std::string::npos);

    // Serving files must not shadow the score list at its own path.
    TestConnection c(server->port);
    auto list = c.Exchange(GetList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
}

TEST_F(StaticFilesTest, SendsThePrecompressedTwinOnlyToClientsThatTakeGzip) {
    HttpReply plain = Get("/blockfall.js");
    EXPECT_EQ(plain.body, "raw script");
    EXPECT_EQ(plain.Header("content-encoding"), "");
    // Even the uncompressed reply names the header it depends on, or a shared cache could hand one
    // client's variant to another.
    EXPECT_EQ(plain.Header("vary"), "Accept-Encoding");

    HttpReply packed = Get("/blockfall.js", "gzip, deflate, br");
    EXPECT_EQ(packed.body, "gzip script");
    EXPECT_EQ(packed.Header("content-encoding"), "gzip");
    // The type describes the script inside, not the .gz file it was read from.
    EXPECT_EQ(packed.Header("content-type"), "text/javascript; charset=utf-8");

    // A weight of 0 is an explicit refusal, although the word gzip is in the header.
    EXPECT_EQ(Get("/blockfall.js", "gzip;q=0, deflate").body, "raw script");
    // A twin older than its file is stale: the file itself goes out.
    std::filesystem::last_write_time(
        folder / "web/blockfall.js.gz",
        std::filesystem::last_write_time(folder / "web/blockfall.js") - std::chrono::hours(1));
    EXPECT_EQ(Get("/blockfall.js", "gzip").body, "raw script");
}

TEST_F(StaticFilesTest, RefusesEveryPathOutsideTheFolderOrOutsideThePage) {
    // Dot segments are refused rather than resolved, plain or percent-encoded: "/sub/./pic.png"
    // gets 404 though it would lead to a servable file. The twin is likewise not to be had under
    // its own name, only through the script's.
    for (const char* target :
         {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/link.txt",
          "/.hidden.txt", "/notes.md", "/sub", "/sub/", "//etc/passwd", "/blockfall.js.gz", "/missing.html",
          "/sub/./pic.png", "/index.html\\..\\x"})
        EXPECT_EQ(Get(target).status, 404) << target;

    // The path exists, so a wrong method gets 405 and not the 404 of a path that is refused.
    TestConnection c(server->port);
    auto post = c.Exchange(RequestText("POST", "/index.html", {}, "x"));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
}

TEST(StaticFilesHeaders, GzipIsAcceptedWhenListedWithAWeightAboveZero) {
    // An entry naming gzip outranks "*", whatever the order, so "*, gzip;q=0" is a no. Names are
    // compared whole and without case.
    struct Case {
        const char* header;
        bool gzip;
    } cases[] = {
        {"", false},         {"gzip", true},           {"GZIP", true},       {"br, gzip;q=0.5", true},
        {"gzip;q=0", false}, {"gzip; q=0.000", false}, {"*", true},          {"*;q=0", false},
        {"deflate", false},  {"*, gzip;q=0", false},   {"x-gzip-ish", false}};
    for (const Case& c : cases) EXPECT_EQ(AcceptsGzip(c.header), c.gzip) << c.header;
}

TEST(StaticFilesHeaders, AFolderThatIsNotThereIsRefusedAtStart) {
    EXPECT_THROW(StaticFiles("/nonexistent/blockfall-web"), std::runtime_error);
    // An empty folder name switches file serving off and is no error, unlike a named folder that
    // is missing.
    EXPECT_FALSE(StaticFiles("").Enabled());
}

}  // namespace
