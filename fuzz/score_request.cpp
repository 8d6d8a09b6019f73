// A request as the score server reads it: the bytes of one HTTP request through the parser with the
// server's limits, then, for a POST to the list, the form and the JSON of the entry in it. An entry
// that is accepted must be one the rules allow, and must travel to the store and back unchanged.
#include <boost/beast/http.hpp>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "form.h"
#include "fuzz_check.h"
#include "http_server.h"  // the server's limits
#include "online/score.h"
#include "score_rules.h"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const scores::ServerOptions options;
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<uint32_t>(options.headerLimit));
    parser.body_limit(options.bodyLimit);
    parser.eager(true);
    boost::beast::error_code ec;
    const size_t used = parser.put(boost::asio::buffer(data, size), ec);
    FUZZ_CHECK(used <= size, "the parser reads no more than it was given");
    if (ec || !parser.is_done()) return 0;

    const auto& request = parser.get();
    FUZZ_CHECK(request.body().size() <= options.bodyLimit, "the body limit holds");
    if (request.method() != http::verb::post) return 0;

    scores::PostedScore posted = scores::DecodeScorePost(request[http::field::content_type], request.body());
    if (!posted.score) {
        FUZZ_CHECK(!posted.error.empty(), "a refused entry says why");
        return 0;
    }
    Score score = *posted.score;
    FUZZ_CHECK(scores::IsGuidText(score.id), "an accepted id is a GUID");
    FUZZ_CHECK(scores::IsValidName(score.name), "an accepted name is valid");
    FUZZ_CHECK(std::isfinite(score.value) && score.value >= 0 && score.value <= scores::MaxValue,
               "an accepted value is in range");
    FUZZ_CHECK(!std::signbit(score.value), "-0 is stored as 0");
    FUZZ_CHECK(scores::CheckScore(score).empty(), "an accepted entry passes the rules again");
    const std::optional<Score> back = ScoreFromJson(ToJson(score));
    FUZZ_CHECK(back && back->id == score.id && back->name == score.name && back->value == score.value,
               "an accepted entry survives its JSON");
    return 0;
}
