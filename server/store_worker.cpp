/*
 * Feeds queued writes to the store from one thread and turns the ranked list into immutable
 * snapshots that other threads share. Submit queues a write under the mutex and wakes Loop, which
 * applies a batch with the lock released, updates the board, publishes a snapshot if the list
 * changed and then completes the writes. The mutex guards queue, stopping and current. The board
 * and the refresh state have no lock: the constructor sets them up before the thread exists, and
 * afterwards only that thread uses them.
 */
#include "store_worker.h"

#include "pages.h"
#include "platform/log.h"

namespace scores {
namespace {
// Compares position by position, so the same scores in another order count as a change.
bool SameList(const std::vector<RankedScore>& a, const std::vector<RankedScore>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Score &x = a[i].score, &y = b[i].score;
        if (x.id != y.id || x.name != y.name || x.value != y.value) return false;
    }
    return true;
}
// Limits what one Apply call carries. With 5000 writes queued, one round takes 4096 and the next
// the other 904.
constexpr size_t MaxBatch = 4096;

// extraHeaders must be empty or end in a line break, since Content-Length follows it directly.
std::string WholeAnswer(std::string_view contentType, std::string_view extraHeaders,
                        const std::string& body) {
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: ";
    answer += contentType;
    answer += "\r\n";
    answer += extraHeaders;
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    answer += body;
    return answer;
}
}  // namespace

// json is declared before jsonAnswer and so is filled first. The answer reads this->json because
// the parameter of that name has already been moved from.
Snapshot::Snapshot(std::string json, ScoresContainer list, std::string productName)
    : json(std::move(json)),
      jsonAnswer(WholeAnswer("application/json; charset=utf-8", "Cache-Control: no-store\r\n", this->json)),
      list(std::move(list)),
      productName(std::move(productName)) {}

const std::string& Snapshot::Html() const {
    // Threads that ask at the same time wait for one rendering. Both strings are set here and not
    // changed again, so the returned references hold as long as the snapshot does.
    std::call_once(pageOnce, [this] {
        html = RenderHallOfFame(list, productName);
        htmlAnswer = WholeAnswer("text/html; charset=utf-8", "", html);
    });
    return html;
}

const std::string& Snapshot::HtmlAnswer() const {
    Html();
    return htmlAnswer;
}

StoreWorker::StoreWorker(std::unique_ptr<ScoreStore> store, std::string productName,
                         std::chrono::milliseconds refresh)
    : store(std::move(store)), productName(std::move(productName)), refresh(refresh) {
    // Goes through this->store, as the parameter was emptied by the move.
    board.Reset(this->store->LoadTop(ListLength));
    lastRefresh = std::chrono::steady_clock::now();
    Render();
}

StoreWorker::~StoreWorker() { Stop(); }

std::shared_ptr<const Snapshot> StoreWorker::Current() const {
    std::lock_guard lock(mutex);
    return current;
}

// The lock covers only the pointer swap, not the rendering. The publisher is called without it, so
// it may call Current. The constructor's first list reaches no publisher, since none is set yet.
void StoreWorker::Render() {
    auto snapshot = std::make_shared<const Snapshot>(board.ToJson(), board.ToContainer(), productName);
    {
        std::lock_guard lock(mutex);
        current = snapshot;
    }
    if (publish) publish(std::move(snapshot));
}

void StoreWorker::Start() {
    if (!thread.joinable()) thread = std::thread([this] { Loop(); });
}

bool StoreWorker::Submit(std::unique_ptr<PendingWrite> write) {
    {
        std::unique_lock lock(mutex);
        if (stopping) {
            auto list = current;
            // Unlocked first, so that Complete may call back into this object. It runs on the
            // caller's thread here, because the store thread may already have ended.
            lock.unlock();
            write->Complete(false, std::move(list));
            return false;
        }
        queue.push_back(std::move(write));
    }
    wake.notify_one();
    return true;
}

// Joins the store thread, so it must not be called from the publisher or from a Complete running
// there.
void StoreWorker::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
}

// Reads the list back from a store that other servers write to, and publishes it when it differs.
void StoreWorker::Refresh() {
    // Set before the read, so a store that fails is also left alone for a full interval.
    lastRefresh = std::chrono::steady_clock::now();
    try {
        std::vector<RankedScore> list = store->LoadTop(ListLength);
        if (refreshFailing) platform::Log::Info("the list is read back again");
        refreshFailing = false;
        // An unchanged list keeps the present snapshot, along with any page already rendered for
        // it.
        if (SameList(list, board.Entries())) return;
        board.Reset(std::move(list));
        Render();
    } catch (const StoreError& e) {
        // Once per outage, not twice a second while the store is away.
        if (!refreshFailing) platform::Log::Error(std::string("cannot read the list back: ") + e.what());
        refreshFailing = true;
    }
}

void StoreWorker::Loop() {
    std::vector<std::unique_ptr<PendingWrite>> batch;
    std::vector<Score> writes;
    std::vector<WriteOutcome> outcomes;
    bool failing = false;
    while (true) {
        bool stored = true;
        {
            std::unique_lock lock(mutex);
            auto ready = [&] { return !queue.empty() || stopping; };
            // The deadline is absolute, so writes arriving in between do not push the next
            // read-back further away.
            if (store->Shared())
                wake.wait_until(lock, lastRefresh + refresh, ready);
            else
                wake.wait(lock, ready);
            // Stopping alone does not end the loop; rounds go on until the queue is drained.
            if (queue.empty() && stopping) break;
            if (queue.size() <= MaxBatch) {
                batch.swap(queue);
            } else {
                std::move(queue.begin(), queue.begin() + MaxBatch, std::back_inserter(batch));
                queue.erase(queue.begin(), queue.begin() + MaxBatch);
            }
        }
        if (!batch.empty()) {
            writes.clear();
            for (auto& w : batch) writes.push_back(w->score);
            try {
                // Outcomes are matched to writes by index below. A StoreError marks the whole
                // batch as not stored.
                store->Apply(writes, outcomes);
                if (failing) platform::Log::Info("the score store takes writes again");
                failing = false;
            } catch (const StoreError& e) {
                stored = false;
                if (!failing) platform::Log::Error(std::string("writes refused: ") + e.what());
                failing = true;
            }
            bool changed = false;
            if (stored)
                for (size_t i = 0; i < writes.size(); ++i)
                    if (outcomes[i].improved) changed |= board.Offer({writes[i], outcomes[i].seq, {}});
            if (changed) Render();
        }
        // Checked after a batch too, so steady traffic cannot hold off the read-back. It comes
        // before completion, so writers receive the newest list.
        if (store->Shared() && std::chrono::steady_clock::now() >= lastRefresh + refresh) Refresh();
        if (!batch.empty()) {
            const auto list = Current();
            for (auto& w : batch) w->Complete(stored, list);
            batch.clear();
        }
    }
}

}  // namespace scores
