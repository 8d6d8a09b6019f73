// Where the entries live: one row per id with its best value. The store worker is its only user and
// calls it from one thread; no method is called concurrently.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "score_rules.h"

namespace scores {

// A store that cannot do what was asked: nothing of the call was stored.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What became of one write.
struct WriteOutcome {
    bool improved = false;  // the id is new, or the value beats its stored one (name and value replaced)
    uint64_t seq = 0;       // order of arrival of the stored value, when improved
};

class ScoreStore {
  public:
    virtual ~ScoreStore() = default;
    // The best n entries, best first. Throws StoreError.
    virtual std::vector<RankedScore> LoadTop(size_t n) = 0;
    // Applies the writes in their order, all or none; outcomes gets one entry per write. Throws
    // StoreError, and then nothing of the batch is stored.
    virtual void Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) = 0;
    // True when other processes may write to the same store, so its list is to be read back now and then.
    virtual bool Shared() const = 0;
    // For the log: the kind and where ("sqlite /path/scores.db"); never a password.
    virtual std::string Describe() const = 0;
};

struct StoreOptions {
    std::string keyPrefix = "blockfall:";  // Redis: the start of every key
    bool fullSync = false;                 // SQLite: see SqliteStore
};
// Opens the store named by spec: "sqlite:PATH" or "redis://HOST:PORT". Throws StoreError with a
// message for the operator when spec is malformed or the store cannot open.
std::unique_ptr<ScoreStore> OpenStore(std::string_view spec, const StoreOptions& options = {});

}  // namespace scores
