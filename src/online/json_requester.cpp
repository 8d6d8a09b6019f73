#include "online/json_requester.h"

#include <utility>

#include "platform/http.h"
#include "platform/log.h"

JSONRequester* JSONRequester::instance = nullptr;

namespace {
// request with the requester's Authorization header (after the content type a form sets) and its time
// and answer limits.
platform::HttpRequest Authorized(const JSONRequester& requester, platform::HttpRequest request) {
    request.SetHeader("Authorization", requester.secret.Reveal());
    request.connectTimeoutSeconds = requester.connectTimeoutSeconds;
    request.timeoutSeconds = requester.timeoutSeconds;
    request.maxResponseBytes = JSONRequester::kMaxAnswerBytes;
    return request;
}

// The list in the answer, or none: an error (transport or status) is not read at all.
std::optional<ScoresContainer> ListOf(const platform::HttpResponse& response) {
    if (!response.Succeeded()) return std::nullopt;
    return ReadScoreList(response.body);
}
}  // namespace

void JSONRequester::Awake() {
    // A live requester keeps its place; a destroyed one has already left it (see the destructor).
    if (!instance) instance = this;
}

JSONRequester::~JSONRequester() {
    if (instance == this) instance = nullptr;
}

bool JSONRequester::Get(Callback callback) {
    if (!instance) {
        platform::Log::Error("There is no JSONRequester in the scene: the hall of fame is not fetched");
        return false;
    }
    instance->Internal_Get(std::move(callback));
    return true;
}

bool JSONRequester::Post(const Score& data, Callback callback) {
    if (!instance) {
        platform::Log::Error("There is no JSONRequester in the scene: the score is not sent");
        return false;
    }
    instance->Internal_Post(data, std::move(callback));
    return true;
}

void JSONRequester::Internal_Get(Callback callback) {
    StartRoutine(ProcessGetRequest(url, std::move(callback)));
}

void JSONRequester::Internal_Post(const Score& data, Callback callback) {
    StartRoutine(ProcessPostRequest(url, data, std::move(callback)));
}

platform::Routine JSONRequester::ProcessGetRequest(std::string address, Callback callback) {
    std::optional<ScoresContainer> result;
    if (!address.empty()) {
        result = ListOf(
            co_await platform::Send(Authorized(*this, platform::HttpRequest::Get(std::move(address)))));
    } else {
        co_await platform::NextFrame{};  // offline: the answer never comes inside the call
    }
    if (callback) callback(std::move(result));
}

platform::Routine JSONRequester::ProcessPostRequest(std::string address, Score data, Callback callback) {
    std::optional<ScoresContainer> result;
    if (!address.empty()) {
        platform::FormBody form;
        form.AddField(fieldName, ToJson(data));
        result = ListOf(co_await platform::Send(
            Authorized(*this, platform::HttpRequest::Post(std::move(address), form))));
    } else {
        co_await platform::NextFrame{};
    }
    if (callback) callback(std::move(result));
}
