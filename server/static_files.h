// The browser game's files, served by the score server beside /score.php so that the game, the
// hall-of-fame page and the API share one origin.
//
// Only plain paths under the folder are answered: no "%" escapes, no backslash, no empty, "." or ".."
// segment, no name starting with a dot, nothing that leads outside the folder through a link, and
// only the kinds of file a page is made of (by extension). Anything else is "not there". A file with
// a precompressed twin NAME.gz at least as new is sent compressed to a client that accepts gzip.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

struct StaticFile {
    std::shared_ptr<const std::string> bytes;
    std::string_view contentType;
    bool gzip = false;  // bytes are the gzip twin
};

class StaticFiles {
  public:
    // root: the folder served at "/" ("/" itself is its index.html). Empty: nothing is served.
    explicit StaticFiles(const std::string& root);

    bool Enabled() const { return !root.empty(); }
    // The file for the path part of a request target (no query), or none.
    std::optional<StaticFile> Find(std::string_view target, bool acceptGzip) const;

  private:
    std::string root;  // absolute, canonical; empty when disabled
};

// The content type for a file name, or empty for a kind that is never served.
std::string_view StaticContentType(std::string_view name);
// Whether an Accept-Encoding value allows gzip (listed, and not with q=0).
bool AcceptsGzip(std::string_view acceptEncoding);

}  // namespace scores
