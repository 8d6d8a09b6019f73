// The store for deployments that outgrow one machine: Redis, shared by any number of servers. The
// entries are a sorted set of ids by value (raised only with ZADD GT), a hash of names and a hash of
// the order of arrival of each value; one script per write keeps the three in step.
#pragma once

#include <string>

#include "score_store.h"

struct redisContext;

namespace scores {

class RedisStore : public ScoreStore {
  public:
    // Connects to host:port. Keys are keyPrefix + "scores", "names", "seqs" and "seq". Throws StoreError.
    RedisStore(std::string host, int port, const std::string& keyPrefix);
    ~RedisStore() override;
    RedisStore(const RedisStore&) = delete;
    RedisStore& operator=(const RedisStore&) = delete;

    std::vector<RankedScore> LoadTop(size_t n) override;
    void Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) override;
    bool Shared() const override { return true; }
    std::string Describe() const override { return "redis " + host + ":" + std::to_string(port); }

  private:
    // Connects when not connected (again after a failure), loading the write script. Throws StoreError.
    void Connect();
    void Disconnect();
    [[noreturn]] void Fail(const std::string& what);

    std::string host;
    int port;
    std::string scoresKey, namesKey, seqsKey, counterKey;
    redisContext* context = nullptr;
    std::string scriptSha;
};

}  // namespace scores
