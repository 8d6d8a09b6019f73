// Ten thousand requests that must all be refused: wrong secrets, broken forms and JSON, entries
// outside the rules, oversized bodies and headers, garbage, cut-off and slow clients. None may be
// stored, and the server must answer normally afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include "server_fixture.h"

using namespace scores;
using namespace std::chrono_literals;

namespace {

// One request together with the verdict the worker threads hold the server to. Make fills it.
// Cut-off requests leave statuses empty because the test closes their connection without reading
// an answer.
struct Hostile {
    std::string request;
    std::vector<int> statuses;  // acceptable answers; empty: the server may just hang up
    bool cutOff = false;        // send part of it, then close
};

// A body with nothing wrong in it, so a refusal must come from whatever the caller wraps around it
// or cuts off it.
std::string ValidJson(std::mt19937& rng) {
    return ToJson(Score{Guid(static_cast<int>(rng() % 100000)), "Player", double(rng() % 1000000)});
}

std::string Form() { return "application/x-www-form-urlencoded"; }

// Picks one of twelve kinds of bad request and spoils one aspect while the rest stays acceptable,
// so the expected status points at the rule being tried. Everything random comes from rng, so the
// same seed gives the same sequence; adding or removing a draw changes all the requests after it.
Hostile Make(std::mt19937& rng) {
    // Gives 0 to n - 1, so n must not be zero.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto post = [&](const std::string& json, const std::string& secret = TestSecret) {
        return PostScore(json, secret);
    };
    const std::string id = Guid(static_cast<int>(rng() % 100000));
    // Pastes its arguments in unescaped, and the value without quotes, so callers can send JSON
    // escapes in a name and any token at all as the value.
    auto score = [&](const std::string& i, const std::string& name, const std::string& value) {
        return "{\"id\":\"" + i + "\",\"name\":\"" + name + "\",\"value\":" + value + "}";
    };
    switch (pick(12)) {
        case 0: {  // wrong secrets: random, cut, one character changed, with a scheme
            std::string secret = TestSecret;
            switch (pick(4)) {
                case 0:
                    secret = std::string(pick(60), static_cast<char>('A' + pick(26)));
                    break;
                case 1:
                    // pick stays below the size, so at least one character is lost; the result may
                    // be empty.
                    secret = secret.substr(0, pick(secret.size()));
                    break;
                case 2:
                    // Flipping the lowest bit always gives a different character: 'b' (0x62)
                    // becomes 'c' (0x63).
                    secret[pick(secret.size())] ^= 1;
                    break;
                case 3:
                    secret = "Basic " + secret;
                    break;
            }
            // The same bad secret is tried on both posting and listing.
            return {pick(2) ? post(ValidJson(rng), secret) : GetList(secret), {401}};
        }
        case 1: {  // ids that are not GUIDs
            std::string bad = id;
            switch (pick(3)) {
                case 0:
                    bad[pick(bad.size())] = "gxz-{ "[pick(6)];
                    break;
                case 1:
                    bad.erase(pick(bad.size()), 1);
                    break;
                case 2:
                    bad += "0";
                    break;
            }
            // A dash written over one of the id's own dashes changes nothing and would leave an
            // acceptable id, so one that still has the dashed 36-character shape is swapped for
            // "x".
            if (bad[8] == '-' && bad[13] == '-' && bad[18] == '-' && bad[23] == '-' && bad.size() == 36)
                bad = "x";
            return {post(score(bad, "Ann", "5")), {400}};
        }
        case 2: {  // names outside the rules
            // Empty, 17 to 46 letters long, or holding a control character or half a surrogate
            // pair. The doubled backslashes send JSON escapes, so the JSON itself parses and the
            // decoded name is what must be refused.
            const std::string names[] = {"",          std::string(17 + pick(30), 'n'),
                                         "a\\u0001b", "\\u007f",
                                         "\\u009f",   "x\\ny",
                                         "\\ud83d",   "tab\\t"};
            return {post(score(id, names[pick(std::size(names))], "1")), {400}};
        }
        case 3: {  // values outside the rules
            // Negative numbers, numbers too large (1e400 does not even fit a double), other JSON
            // types, and words that are not JSON at all.
            const std::string values[] = {
                "-1", "-0.5", "9007199254740993.5", "1e16", "1e400", "-1e400", "\"7\"", "null", "true", "[1]",
                "{}", "NaN",  "Infinity",           "0x10"};
            return {post(score(id, "Ann", values[pick(std::size(values))])), {400}};
        }
        case 4: {  // JSON cut short
            const std::string json = ValidJson(rng);
            // At least the closing brace is missing, and no shortened object is valid JSON. A
            // length of 0 sends an empty data field.
            return {post(json.substr(0, pick(json.size()))), {400}};
        }
        case 5: {  // forms that are not the one field
            std::string body(1 + pick(200), ' ');
            for (char& ch : body) ch = static_cast<char>(33 + pick(90));
            // Without '=' or '&' the random characters can't form a data= field by chance.
            for (char& ch : body)
                if (ch == '=' || ch == '&') ch = '_';
            const std::string types[] = {Form(), "application/json", "text/plain", "multipart/form-data"};
            const std::string type = types[pick(4)];
            // The form type gets the junk body; the other types get a valid one, so there only the
            // content type is wrong.
            const std::string b = type == Form() ? body : FormBody(ValidJson(rng));
            return {
                RequestText("POST", "/score.php", {{"Content-Type", type}, {"Authorization", TestSecret}}, b),
                {400}};
        }
        case 6: {  // bodies over the limit, announced or not
            const std::string big = "data=" + std::string(4097 + pick(20000), 'x');
            return {RequestText("POST", "/score.php",
                                {{"Content-Type", Form()}, {"Authorization", TestSecret}}, big),
                    {413}};
        }
        case 7: {  // headers over the limit
            return {"GET /score.php HTTP/1.1\r\nAuthorization: " + TestSecret +
                        "\r\nX-Pad: " + std::string(8200 + pick(5000), 'p') + "\r\n\r\n",
                    {431}};
        }
        case 8: {  // garbage instead of a request
            std::string junk(1 + pick(300), ' ');
            // Any byte can occur, line breaks included. The blank line added below ends the header
            // block, so the server has no reason to wait for more.
            for (char& ch : junk) ch = static_cast<char>(pick(256));
            return {junk + "\r\n\r\n", {400, 431}};
        }
        case 9: {  // other methods and paths
            // All five are built before one is picked, so rng advances equally whichever is sent.
            // Indexes 2 and 4 name unknown paths and expect 404; the others use a wrong method and
            // expect 405.
            const std::string requests[] = {
                RequestText("DELETE", "/score.php", {{"Authorization", TestSecret}}),
                RequestText("PUT", "/score.php", {{"Authorization", TestSecret}}, FormBody(ValidJson(rng))),
                RequestText("GET", "/score.php/../data.db", {{"Authorization", TestSecret}}),
                RequestText("POST", "/", {{"Content-Type", Form()}}, FormBody(ValidJson(rng))),
                RequestText("GET", "/%00", {})};
            const size_t k = pick(std::size(requests));
            return {requests[k], k == 2 || k == 4 ? std::vector<int>{404} : std::vector<int>{405}};
        }
        case 10: {  // a lying Content-Length, or a chunked body that breaks off
            if (pick(2))
                return {"POST /score.php HTTP/1.1\r\nAuthorization: " + TestSecret +
                            "\r\nContent-Length: 12abc\r\n\r\n",
                        {400}};
            return {"POST /score.php HTTP/1.1\r\nAuthorization: " + TestSecret +
                        "\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: "
                        "chunked\r\n\r\nzz\r\n",
                    {400}};
        }
        default: {  // cut off part way
            const std::string whole = PostScore(ValidJson(rng));
            // The length runs from 1 to one less than the whole, so something is always sent and
            // the request is never complete.
            return {whole.substr(0, 1 + pick(whole.size() - 1)), {}, true};
        }
    }
}

}  // namespace

TEST(HostileRequests, TenThousandAreAllRefusedAndTheServerStaysUp) {
    TempFolder folder;
    auto options = RunningServer::Options();
    // Short enough that the slow clients below, who dribble for about two seconds, overrun it.
    options.requestTimeout = 500ms;
    options.idleTimeout = 500ms;
    RunningServer server(OpenStore("sqlite:" + folder / "scores.db"), options);

    constexpr int Threads = 8, PerThread = 1250;
    std::atomic<int> sent{0}, wrong{0};
    std::mutex mutex;
    std::vector<std::string> examples;
    std::vector<std::thread> threads;
    threads.reserve(Threads);
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // A generator per thread, with its own fixed seed, needs no lock and repeats the same
            // requests on every run.
            std::mt19937 rng(1234 + t);
            // Kept across refusals, so the server must also stay in step on a connection it has
            // just refused something on. It is replaced once a reply is missing, since a late one
            // would be matched to the next request.
            auto connection = std::make_unique<TestConnection>(server.port);
            for (int i = 0; i < PerThread; ++i) {
                const Hostile h = Make(rng);
                ++sent;
                if (h.cutOff) {
                    // A connection of its own, closed on leaving this block, so the half request
                    // can't run into the next one on the kept connection. Whether it was stored
                    // shows only in the final list.
                    TestConnection c(server.port);
                    c.Send(h.request);
                    continue;
                }
                bool ok = connection->Send(h.request);
                auto reply = ok ? connection->Read(3s) : std::nullopt;
                // Without an answer, only a refusal for size is fine: the server may stop reading and
                // close while the client is still sending the rest.
                auto expects = [&](int status) {
                    return std::find(h.statuses.begin(), h.statuses.end(), status) != h.statuses.end();
                };
                // Garbage lists 431 beside 400, so a silent hang-up passes for it too, while a
                // wrong secret without a 401 counts as wrong.
                const bool fine = reply ? expects(reply->status) : expects(413) || expects(431);
                if (!fine) {
                    ++wrong;
                    std::lock_guard lock(mutex);
                    // Five samples keep the failure message readable; a status of 0 there means no
                    // reply came.
                    if (examples.size() < 5)
                        examples.push_back(std::to_string(reply ? reply->status : 0) + " for " +
                                           h.request.substr(0, 120));
                }
                // After a refusal that ends the connection, or any doubt, start a fresh one.
                if (!reply || reply->Header("connection") == "close")
                    connection = std::make_unique<TestConnection>(server.port);
            }
        });
    }
    // Slow clients at the same time: each dribbles a request and must be cut off.
    std::vector<std::thread> slow;
    slow.reserve(16);
    std::atomic<int> slowCut{0};
    for (int s = 0; s < 16; ++s) {
        slow.emplace_back([&] {
            TestConnection c(server.port);
            const std::string request = PostScore(ToJson(Score{Guid(7), "Slow", 1}));
            for (size_t i = 0; i < request.size(); ++i) {
                // A failed send means the server has already hung up. Otherwise the loop stops
                // after 22 bytes, about 2.2 seconds in.
                if (!c.Send(request.substr(i, 1))) break;
                std::this_thread::sleep_for(100ms);
                if (i > 20) break;
            }
            if (c.ClosedWithin(2s)) ++slowCut;
        });
    }
    for (auto& t : threads) t.join();
    for (auto& t : slow) t.join();

    EXPECT_GE(sent.load() + 16, 10000);
    EXPECT_EQ(wrong.load(), 0) << [&] {
        std::string all;
        for (auto& e : examples) all += e + "\n";
        return all;
    }();
    EXPECT_EQ(slowCut.load(), 16);
    TestConnection after(server.port);
    auto list = after.Exchange(GetList());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    // The slow and many of the cut-off requests carry acceptable entries, so an empty list shows
    // that no incomplete request was stored.
    EXPECT_EQ(list->body, R"({"scores":[]})");
    // A correct entry must still be accepted, on the same connection as the list.
    auto good = after.Exchange(PostScore(Score{Guid(1), "Fine", 3}));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
}
