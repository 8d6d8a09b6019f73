/*
 * Runs HTTP transfers side by side without blocking, keeping each under its id until the caller
 * takes or cancels it. Start fills a Transfer and hands its easy handle to the multi handle; Poll
 * drives them all and passes those that ended to Finish, which settles the response and frees the
 * curl handles. The caller watches Finished, then calls Take. A failed start and a failure on the
 * way both end as a finished transfer with response.error set.
 */
#include "platform/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/log.h"

namespace platform {

namespace {
// Rounds to whole milliseconds, so 2.5 gives 2500. Zero and negative values give 0, on which
// Configure sets no timeout and curl's own default stands.
long Milliseconds(float seconds) {
    return seconds > 0 ? std::lround(static_cast<double>(seconds) * 1000) : 0;
}

}  // namespace

// One transfer: its easy handle and everything curl reads from or writes to while it runs.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;  // curl reads the URL and body from here while it runs
    HttpResponse response;
    char errorText[CURL_ERROR_SIZE] = {};
    bool finished = false;
    bool tooLarge = false;  // the body passed request.maxResponseBytes

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // Release has normally nulled both pointers by now. Nothing here detaches from the multi
    // handle, so a running transfer must go through Release first.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {
size_t Collect(char* data, size_t size, size_t count, void* transfer) {
    auto& t = *static_cast<Transfer*>(transfer);
    const size_t bytes = size * count;
    const size_t limit = t.request.maxResponseBytes;
    // With a limit of 100 and 90 bytes held, 10 more fit and 11 do not. The min keeps the
    // subtraction from wrapping below zero. A limit of 0 means none.
    if (limit > 0 && bytes > limit - std::min(limit, t.response.body.size())) {
        t.tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    t.response.body.append(data, bytes);
    return bytes;
}
}  // namespace

struct CurlHttpClient::Impl {
    CURLM* multi = nullptr;
    std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers;

    // Ends a transfer: detached from the multi handle, its easy handle and header list freed at once.
    void Release(Transfer& t) {
        // curl still refers to the header list through the easy handle, so the order is detach,
        // clean up, then free the list. Nulling the pointers lets Release run twice and keeps
        // ~Transfer from freeing them again.
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) {
            curl_slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }
    void Fail(Transfer& t, std::string error) {
        Release(t);
        t.response.error = std::move(error);
        t.finished = true;
    }
    // When this returns false, Fail has already freed t.easy, so the caller must not touch it.
    // curl keeps pointers to the body, error buffer and header list instead of copying them, which
    // is why they live in the Transfer.
    bool Configure(Transfer& t) {
        CURL* e = t.easy;
        const HttpRequest& r = t.request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        if (!r.trustedCertificates.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, r.trustedCertificates.c_str());
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // This check sees only the announced length; Collect still counts bytes for answers that
        // announce none or grow when decompressed.
        if (r.maxResponseBytes > 0)  // an answer that says its length beforehand ends before it comes
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
        if (long ms = Milliseconds(r.connectTimeoutSeconds); ms > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
        if (long ms = Milliseconds(r.timeoutSeconds); ms > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
        if (r.method == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The explicit size lets the body hold zero bytes and makes an empty one a POST of
            // length 0.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            if (!r.body.empty()) {
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            }
        }
        for (const HttpHeader& h : r.headers) {
            // A header line is one line: a name or value carrying a line break is refused, not sent.
            if (h.name.find_first_of("\r\n:") != std::string::npos ||
                h.value.find_first_of("\r\n") != std::string::npos) {
                Fail(t, "The header \"" + h.name + "\" holds a line break or a colon in its name");
                return false;
            }
            // curl takes "Name:" with nothing after it as an order to drop that header; "Name;"
            // sends it with an empty value.
            std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            t.headers = curl_slist_append(t.headers, line.c_str());
        }
        // No "Expect: 100-continue" round trip before a body.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        return true;
    }
    void Finish(Transfer& t, CURLcode result) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.response.status = status;
        // Collect's refusal comes back from curl as a plain write error, so the flag is tested
        // before the result to name the real cause.
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            t.response.error =
                "The answer is larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
            t.response.body.clear();
        } else if (result != CURLE_OK)
            t.response.error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
        else if (status >= 400)
            t.response.error = "HTTP error " + std::to_string(status);
        Release(t);
        t.finished = true;
    }
};

CurlHttpClient::CurlHttpClient() : impl(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl->multi = curl_multi_init();
    if (!impl->multi) Log::Error("The HTTP client could not start: every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
    // The easy handles must leave the multi handle before it is cleaned up, and the global cleanup
    // comes last.
    for (auto& [id, t] : impl->transfers) impl->Release(*t);
    impl->transfers.clear();
    if (impl->multi) curl_multi_cleanup(impl->multi);
    curl_global_cleanup();
}

HttpClient::RequestId CurlHttpClient::Start(HttpRequest request) {
    RequestId id = NextId();
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.request = std::move(request);
    // The map owns the Transfer through a pointer, so the address of t that curl is given below
    // stays valid when the map rehashes.
    impl->transfers.emplace(id, std::move(transfer));
    if (!impl->multi || !(t.easy = curl_easy_init())) {
        impl->Fail(t, "The HTTP client could not start a transfer");
        return id;
    }
    // Lets Poll get from the easy handle curl reports back to its Transfer.
    curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
    if (!impl->Configure(t)) return id;
    if (CURLMcode code = curl_multi_add_handle(impl->multi, t.easy); code != CURLM_OK)
        impl->Fail(t, curl_multi_strerror(code));
    return id;
}

void CurlHttpClient::Poll() {
    if (!impl->multi || impl->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl->multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(impl->multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is passed by value because Finish removes the handle, after which message is
        // no longer valid.
        if (t) impl->Finish(*t, message->data.result);
    }
}

// An unknown id counts as finished, so waiting on one ends and Take then reports the error.
bool CurlHttpClient::Finished(RequestId id) const {
    auto found = impl->transfers.find(id);
    return found == impl->transfers.end() || found->second->finished;
}

HttpResponse CurlHttpClient::Take(RequestId id) {
    auto found = impl->transfers.find(id);
    if (found == impl->transfers.end() || !found->second->finished) {
        // Taking too early gives the request up: it is cancelled, and a later Take gets this error
        // too.
        Cancel(id);
        HttpResponse response;
        response.error = "The request is not one this client has finished";
        return response;
    }
    HttpResponse response = std::move(found->second->response);
    impl->transfers.erase(found);
    return response;
}

void CurlHttpClient::Cancel(RequestId id) {
    auto found = impl->transfers.find(id);
    if (found == impl->transfers.end()) return;
    impl->Release(*found->second);
    impl->transfers.erase(found);
}

size_t CurlHttpClient::Pending() const { return impl->transfers.size(); }

}  // namespace platform
