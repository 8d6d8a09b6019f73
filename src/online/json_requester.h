// The client of the score server: fetches the hall of fame and posts a new entry, both to one URL
// with the one Authorization header, and hands the list the server sends back to a callback.
//
// One requester is placed in the scene; it registers itself when created and carries every request
// in a routine of its own, so a reload of the scene ends the requests in flight and their callbacks
// are never called. With no URL set the game is offline: no request is made and each callback gets
// no list on the next frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "online/score.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "settings.h"

class JSONRequester : public platform::Component {
  public:
    // Called once a request ends: the list the server sent, or none when the request failed or the
    // answer was not a list (neither is logged: the panel says it).
    using Callback = std::function<void(std::optional<ScoresContainer>)>;

    // Authored settings (the builder takes them from the settings of the build).
    std::string url;                   // the server's /score.php; empty: offline
    settings::Secret secret{""};       // the Authorization value; only the request ever sees it
    float connectTimeoutSeconds = 10;  // the time allowed to reach the server...
    float timeoutSeconds = 20;         // ...and for the whole exchange
    static constexpr const char* fieldName = "data";  // the one form field of a post
    // The largest answer read: the server's list is about 8 KB, and 1000 entries (all the panel shows)
    // fit in about 100 KB. Reading it happens in one frame: 256 KB takes a few milliseconds.
    static constexpr size_t kMaxAnswerBytes = 256 << 10;

    ~JSONRequester() override;

    // Start a fetch of the list, or a post of data, on the registered requester and return at once.
    // Without a requester in the scene nothing is sent: an error is logged, false is given, and the
    // callback is never called.
    static bool Get(Callback callback);
    static bool Post(const Score& data, Callback callback);
    // The registered requester, or null.
    static JSONRequester* Instance() { return instance; }
    // Whether a requester with a server's URL is registered (false: the hall of fame is offline).
    static bool Online() { return instance && !instance->url.empty(); }

    void Internal_Get(Callback callback);
    void Internal_Post(const Score& data, Callback callback);

    platform::Routine ProcessGetRequest(std::string address, Callback callback);
    platform::Routine ProcessPostRequest(std::string address, Score data, Callback callback);

  protected:
    void Awake() override;

  private:
    static JSONRequester* instance;
};
