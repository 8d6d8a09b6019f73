/*
 * Keeps the entries in Redis over one blocking connection, opened on demand. Connect also loads
 * the write script and remembers its hash, which Apply then uses to run the script once per write.
 * LoadTop reads ids and values from the sorted set, joins names and arrival numbers from the two
 * hashes, and does the final ranking itself. Errors end in a StoreError, and Fail drops the
 * connection first, so a later call starts with a new one.
 */
#include "redis_store.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace scores {
namespace {
// KEYS: the sorted set, the names, the seqs, the counter. ARGV: id, value, name.
// Answers the new seq when the value was raised (or the id is new), else 0.
constexpr const char* WriteScript = R"(
if redis.call('ZADD', KEYS[1], 'GT', 'CH', ARGV[2], ARGV[1]) == 0 then return 0 end
local seq = redis.call('INCR', KEYS[4])
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
redis.call('HSET', KEYS[3], ARGV[1], seq)
return seq
)";

// Lets Reply free its hiredis reply on every way out, including when Fail throws.
struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A missing reply or one without text, such as nil, gives the empty string. The explicit length
// keeps any zero bytes inside the text.
std::string ReplyText(const redisReply* r) {
    return r && r->str ? std::string(r->str, r->len) : std::string();
}

// Seventeen significant digits bring a double back exactly when parsed, so 0.1 is sent as
// 0.10000000000000001. LoadTop relies on this to match a stored value by equality. The longest
// result, with sign, point and exponent, is 24 characters and fits the buffer.
std::string ValueText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

constexpr timeval Timeout{2, 0};  // a store that hangs fails the batch instead of stalling the server
}  // namespace

RedisStore::RedisStore(std::string host, int port, const std::string& keyPrefix)
    : host(std::move(host)),
      port(port),
      scoresKey(keyPrefix + "scores"),
      namesKey(keyPrefix + "names"),
      seqsKey(keyPrefix + "seqs"),
      counterKey(keyPrefix + "seq") {
    // If this throws, the destructor does not run; Fail has by then freed the context, so nothing
    // is left open.
    Connect();
}

RedisStore::~RedisStore() { Disconnect(); }

void RedisStore::Disconnect() {
    if (context) redisFree(context);
    context = nullptr;
}

// The message is put together before Disconnect because errstr lives inside the context. Dropping
// the connection also discards answers still unread from a pipeline, which a later call would
// otherwise take for its own.
void RedisStore::Fail(const std::string& what) {
    std::string message = "redis " + host + ":" + std::to_string(port) + ": " + what;
    if (context && context->err) message += std::string(": ") + context->errstr;
    Disconnect();  // the next call connects afresh
    throw StoreError(message);
}

void RedisStore::Connect() {
    if (context) return;
    context = redisConnectWithTimeout(host.c_str(), port, Timeout);
    if (!context) throw StoreError("redis: out of memory");
    // hiredis returns a context even when connecting failed, so this case goes through Fail to
    // have it freed.
    if (context->err) Fail("cannot connect");
    // The timeout given at connect covers only the connecting; this one covers the reads and
    // writes that follow.
    redisSetTimeout(context, Timeout);
    const char* argv[] = {"SCRIPT", "LOAD", WriteScript};
    Reply reply(static_cast<redisReply*>(redisCommandArgv(context, 3, argv, nullptr)));
    if (!reply) Fail("cannot load the write script");
    if (reply->type != REDIS_REPLY_STRING) Fail("cannot load the write script: " + ReplyText(reply.get()));
    // SCRIPT LOAD answers with the script's SHA1, the name EVALSHA calls it by.
    scriptSha = ReplyText(reply.get());
}

void RedisStore::Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) {
    // Starts every outcome as not improved with seq 0; a write for which the script answers 0
    // keeps that.
    outcomes.assign(writes.size(), {});
    Connect();
    // Pipelined: every write is sent, then every answer read.
    std::vector<size_t> pending(writes.size());
    for (size_t i = 0; i < writes.size(); ++i) pending[i] = i;
    // The second round is for writes that met a missing script. Indices stay in ascending order,
    // so repeated writes keep their relative order.
    for (int attempt = 0; attempt < 2 && !pending.empty(); ++attempt) {
        for (size_t i : pending) {
            const Score& s = writes[i];
            const std::string value = ValueText(s.value);
            // The "4" tells Redis that the next four arguments are KEYS; id, value and name after
            // them become ARGV.
            const char* argv[] = {
                "EVALSHA",       scriptSha.c_str(),  "4",          scoresKey.c_str(), namesKey.c_str(),
                seqsKey.c_str(), counterKey.c_str(), s.id.c_str(), value.c_str(),     s.name.data()};
            size_t lengths[] = {7,
                                scriptSha.size(),
                                1,
                                scoresKey.size(),
                                namesKey.size(),
                                seqsKey.size(),
                                counterKey.size(),
                                s.id.size(),
                                value.size(),
                                s.name.size()};
            // The command is copied into the output buffer here, so value and the arrays may go
            // out of scope before anything is sent.
            if (redisAppendCommandArgv(context, 10, argv, lengths) != REDIS_OK) Fail("cannot send");
        }
        std::vector<size_t> again;
        for (size_t i : pending) {
            void* raw = nullptr;
            // The first call flushes the buffered commands. Answers come back in the order of
            // sending, which is what ties this one to write i.
            if (redisGetReply(context, &raw) != REDIS_OK) Fail("no answer");
            Reply reply(static_cast<redisReply*>(raw));
            if (reply->type == REDIS_REPLY_INTEGER) {
                // With 500 stored for an id, a write of 500 answers 0 and keeps the earlier
                // arrival; a write of 700 answers a new seq.
                if (reply->integer > 0) outcomes[i] = {true, static_cast<uint64_t>(reply->integer)};
            } else if (reply->type == REDIS_REPLY_ERROR && ReplyText(reply.get()).rfind("NOSCRIPT", 0) == 0) {
                again.push_back(i);  // the server forgot the script (restarted or flushed): load it again
            } else {
                Fail("write refused: " + ReplyText(reply.get()));
            }
        }
        pending = std::move(again);
        if (!pending.empty()) {
            // Connect returns at once while a connection is open, so it has to be closed first for
            // the script to be loaded again. By now all answers of the round have been read.
            Disconnect();
            Connect();
        }
    }
    if (!pending.empty()) Fail("the write script cannot be loaded");
}

std::vector<RankedScore> RedisStore::LoadTop(size_t n) {
    Connect();
    std::vector<std::pair<std::string, double>> members;
    // WITHSCORES answers a flat array of id, value, id, value, hence the step of two.
    auto readMembers = [&](const redisReply* r) {
        if (!r || r->type != REDIS_REPLY_ARRAY) Fail("unexpected answer to a range");
        for (size_t i = 0; i + 1 < r->elements; i += 2) {
            const std::string value = ReplyText(r->element[i + 1]);
            members.emplace_back(ReplyText(r->element[i]), std::strtod(value.c_str(), nullptr));
        }
    };
    // The end of the range is inclusive, so n = 100 asks for 0 to 99. The case for 0 keeps n - 1
    // from wrapping around.
    const std::string last = std::to_string(n == 0 ? 0 : n - 1);
    {
        const char* argv[] = {"ZREVRANGE", scoresKey.c_str(), "0", last.c_str(), "WITHSCORES"};
        Reply reply(static_cast<redisReply*>(redisCommandArgv(context, 5, argv, nullptr)));
        if (!reply) Fail("no answer");
        readMembers(reply.get());
    }
    if (n == 0) return {};
    // Equal values are ranked by arrival, not by id: take in every id tied with the last place.
    if (members.size() == n) {
        const std::string boundary = ValueText(members.back().second);
        const char* argv[] = {"ZRANGEBYSCORE",
                              scoresKey.c_str(),
                              boundary.c_str(),
                              boundary.c_str(),
                              "WITHSCORES",
                              "LIMIT",
                              "0",
                              "10000"};
        Reply reply(static_cast<redisReply*>(redisCommandArgv(context, 8, argv, nullptr)));
        if (!reply) Fail("no answer");
        // Only strictly larger values are kept, so the second read does not add the tied ids
        // twice.
        std::vector<std::pair<std::string, double>> above;
        for (auto& m : members)
            if (m.second > members.back().second) above.push_back(m);
        members.swap(above);
        readMembers(reply.get());
    }
    // HMGET needs at least one field, so an empty set must return before fetch.
    if (members.empty()) return {};
    // HMGET answers one element per field in the order asked, so names and seqs line up with
    // members by index. A field that is missing comes back as an empty string.
    auto fetch = [&](const std::string& key) {
        std::vector<const char*> argv{"HMGET", key.c_str()};
        std::vector<size_t> lengths{5, key.size()};
        for (auto& m : members) {
            argv.push_back(m.first.c_str());
            lengths.push_back(m.first.size());
        }
        Reply reply(static_cast<redisReply*>(
            redisCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != members.size())
            Fail("unexpected answer to HMGET");
        std::vector<std::string> out;
        for (size_t i = 0; i < reply->elements; ++i) out.push_back(ReplyText(reply->element[i]));
        return out;
    };
    const std::vector<std::string> names = fetch(namesKey), seqs = fetch(seqsKey);
    std::vector<RankedScore> list;
    list.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        uint64_t seq = 0;
        // Text that does not parse leaves seq at 0, which ranks first among equal values.
        std::from_chars(seqs[i].data(), seqs[i].data() + seqs[i].size(), seq);
        list.push_back({{members[i].first, names[i], members[i].second}, seq, {}});
    }
    // Redis orders ties by id, so the list is sorted again by arrival; only then can the surplus
    // ties be cut.
    std::sort(list.begin(), list.end(), RanksBefore);
    if (list.size() > n) list.resize(n);
    return list;
}

}  // namespace scores
