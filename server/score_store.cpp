/*
 * Turns the store option into an open store: the prefix of the text picks the kind, and the rest
 * is parsed as a file path or a host and port. Malformed text throws before a store is
 * constructed.
 */
#include "score_store.h"

#include <charconv>

#include "redis_store.h"
#include "sqlite_store.h"

namespace scores {

std::unique_ptr<ScoreStore> OpenStore(std::string_view spec, const StoreOptions& options) {
    if (spec.starts_with("sqlite:")) {
        const std::string_view path = spec.substr(7);
        if (path.empty()) throw StoreError("--store sqlite:PATH needs a file path");
        return std::make_unique<SqliteStore>(std::string(path), options.fullSync);
    }
    if (spec.starts_with("redis://")) {
        std::string_view address = spec.substr(8);
        if (!address.empty() && address.back() == '/') address.remove_suffix(1);
        std::string_view host = address;
        int port = 6379;
        // A colon with a ']' after it belongs to a bracketed IPv6 address, not to a port. "[::1]"
        // keeps port 6379, while "[::1]:6380" splits at the last colon and then loses its
        // brackets, giving host "::1".
        if (const size_t colon = address.rfind(':');
            colon != std::string_view::npos && address.find(']', colon) == std::string_view::npos) {
            host = address.substr(0, colon);
            const std::string_view digits = address.substr(colon + 1);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
            // Parsing must use up all the digits, so "6379x" and an empty port are refused.
            if (ec != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535)
                throw StoreError("--store redis://HOST:PORT: the port must be a number from 1 to 65535");
        }
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        // One trailing slash was removed above; a slash still in the host means a path, which is
        // not accepted.
        if (host.empty() || host.find('/') != std::string_view::npos)
            throw StoreError("--store redis://HOST:PORT: no host");
        return std::make_unique<RedisStore>(std::string(host), port, options.keyPrefix);
    }
    throw StoreError("--store must be sqlite:PATH or redis://HOST:PORT");
}

}  // namespace scores
