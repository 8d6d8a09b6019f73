/*
 * Turns a request path into the bytes of one file under a fixed folder. The constructor resolves
 * that folder once; Find then passes the path through checks on its text, its extension and the
 * place it leads to, and the first one that fails gives none. Only after them is the file, or its
 * gzip twin, read whole into memory. No contents are kept between calls, so each request reads
 * from disk again.
 */
#include "static_files.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace scores {
namespace {

// Whether the request path is one this server may map onto the folder.
bool PlainPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    // The explicit length 3 keeps the NUL byte in the set; a view made from the literal alone
    // would stop before it.
    if (path.find_first_of(std::string_view("%\\\0", 3)) != std::string_view::npos) return false;
    path.remove_prefix(1);
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // "/a//b" fails here on its empty second segment. The one dot test covers ".", ".." and
        // hidden names alike.
        if (segment.empty() || segment.front() == '.') return false;
        for (unsigned char c : segment)
            if (c < 0x20 || c == 0x7f) return false;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        // For "/a/" nothing is left after "a/" is removed, so without this test the loop would end
        // and accept the path.
        if (path.empty()) return false;  // "/a/" names a folder
    }
    return true;
}

// An empty file gives an empty string; none means that the file could not be read.
std::optional<std::string> ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The regular file at path if it lies inside root once every link is followed.
std::optional<fs::path> Inside(const std::string& root, const fs::path& path) {
    std::error_code ec;
    // Resolves every link and needs the path to exist, so a missing file ends at the error test
    // below.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    const std::string text = real.string();
    // The character after the prefix must be a slash: with root "/srv/web", the file
    // "/srv/web2/a.js" matches all 8 characters but has "2" next and is refused. The size test
    // comes first so that this index is in range.
    if (text.size() <= root.size() || text.compare(0, root.size(), root) != 0 || text[root.size()] != '/')
        return std::nullopt;
    // The resolved path is returned, so what is read later is the path that was checked, not the
    // link.
    return real;
}

}  // namespace

std::string_view StaticContentType(std::string_view name) {
    // The last dot decides, and case counts. "app.js.gz" yields ".gz", which is not listed, so a
    // twin cannot be asked for by its own name.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view ext = name.substr(dot);
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".data") return "application/octet-stream";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json") return "application/json; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return {};
}

bool AcceptsGzip(std::string_view value) {
    const auto trim = [](std::string_view t) {
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
        return t;
    };
    // Two separate answers, so that an entry for gzip outranks "*" in either order: "gzip;q=0, *"
    // gives false, while "br, *;q=0.5" gives true.
    std::optional<bool> gzip, any;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        const size_t semicolon = item.find(';');
        std::string coding(trim(item.substr(0, semicolon)));
        for (char& c : coding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // An entry without a q counts as 1. "gzip;q=0" leaves the parameter "q=0" and a weight of
        // 0; text that strtod cannot read as a number also gives 0.
        double weight = 1;
        if (semicolon != std::string_view::npos) {
            const std::string_view param = trim(item.substr(semicolon + 1));
            if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=')
                weight = std::strtod(std::string(param.substr(2)).c_str(), nullptr);
        }
        if (coding == "gzip") gzip = weight > 0;
        if (coding == "*") any = weight > 0;
    }
    return gzip ? *gzip : any.value_or(false);
}

StaticFiles::StaticFiles(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(real, ec))
        throw std::runtime_error("the web folder " + folder + " is not a folder that can be read");
    // Has to be the canonical form, because Inside compares it as text with canonical file paths.
    root = real.string();
}

std::optional<StaticFile> StaticFiles::Find(std::string_view target, bool acceptGzip) const {
    if (root.empty()) return std::nullopt;
    std::string path(target == "/" ? "/index.html" : target);
    if (!PlainPath(path)) return std::nullopt;
    // The view points at a string literal, so it stays valid in the result after path is gone.
    const std::string_view type = StaticContentType(path);
    if (type.empty()) return std::nullopt;
    // Joined as text because path starts with a slash; the filesystem "/" operator would take it
    // as absolute and drop root.
    const auto file = Inside(root, fs::path(root + path));
    if (!file) return std::nullopt;

    StaticFile out;
    out.contentType = type;
    if (acceptGzip) {
        std::error_code ec;
        // The twin passes the same link check as the file itself. An older twin is passed over, as
        // it may hold earlier contents.
        if (const auto twin = Inside(root, fs::path(root + path + ".gz"));
            twin && fs::last_write_time(*twin, ec) >= fs::last_write_time(*file, ec) && !ec) {
            // A twin that cannot be read is no failure: control falls through to the plain file.
            if (auto bytes = ReadWhole(*twin)) {
                out.bytes = std::make_shared<const std::string>(std::move(*bytes));
                out.gzip = true;
                return out;
            }
        }
    }
    auto bytes = ReadWhole(*file);
    if (!bytes) return std::nullopt;
    out.bytes = std::make_shared<const std::string>(std::move(*bytes));
    return out;
}

}  // namespace scores
