// The one thread that talks to the store. Connection threads hand it writes and go on serving; it
// applies whatever has queued up in one batch (one transaction, one pipeline), keeps the ranked list,
// renders it once per change and publishes the rendering. A GET never reaches it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"

namespace scores {

// The ranked list as served: rendered once, shared by every answer until the next change.
class Snapshot {
  public:
    Snapshot(std::string json, ScoresContainer list, std::string productName);

    const std::string json;        // the ScoresContainer the game reads
    const std::string jsonAnswer;  // the whole HTTP/1.1 answer (200, kept alive) with it, sent as it stands
    // The public hall-of-fame page and its whole answer, rendered when first asked for (most lists
    // are replaced before anyone looks at the page). Any thread.
    const std::string& Html() const;
    const std::string& HtmlAnswer() const;

  private:
    const ScoresContainer list;
    const std::string productName;
    mutable std::once_flag pageOnce;
    mutable std::string html, htmlAnswer;
};

// One write waiting for the store; Complete is called once, on the store thread.
class PendingWrite {
  public:
    explicit PendingWrite(Score score) : score(std::move(score)) {}
    virtual ~PendingWrite() = default;
    // stored: the write reached the store (whether or not it beat the stored value); list: the list
    // after it.
    virtual void Complete(bool stored, std::shared_ptr<const Snapshot> list) = 0;

    Score score;
};

class StoreWorker {
  public:
    using Publisher = std::function<void(std::shared_ptr<const Snapshot>)>;

    // Reads the list from the store (throws StoreError). A shared store is read back every refresh.
    StoreWorker(std::unique_ptr<ScoreStore> store, std::string productName,
                std::chrono::milliseconds refresh = std::chrono::milliseconds(500));
    ~StoreWorker();
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // The list now. Any thread.
    std::shared_ptr<const Snapshot> Current() const;
    // Called on the store thread with each new list, before the writes that changed it complete.
    // Set before Start.
    void SetPublisher(Publisher publisher) { publish = std::move(publisher); }

    void Start();
    // Queues a write. Once stopping, completes it at once as not stored and answers false. Any thread.
    bool Submit(std::unique_ptr<PendingWrite> write);
    // Applies and completes every write queued so far, then ends the thread.
    void Stop();

    const ScoreStore& Store() const { return *store; }

  private:
    void Loop();
    void Render();
    void Refresh();

    std::unique_ptr<ScoreStore> store;
    std::string productName;
    std::chrono::milliseconds refresh;
    Publisher publish;
    Leaderboard board;
    std::chrono::steady_clock::time_point lastRefresh;
    bool refreshFailing = false;  // the last read-back failed (logged once until one succeeds)

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::unique_ptr<PendingWrite>> queue;
    bool stopping = false;
    std::shared_ptr<const Snapshot> current;
    std::thread thread;
};

}  // namespace scores
