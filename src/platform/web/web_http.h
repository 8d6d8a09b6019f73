// The browser build's HTTP client: every request goes through the page's fetch, so it follows the
// browser's rules (same origin or CORS, cookies never sent: credentials are omitted). Transfers run in
// the browser while the frames pass; Finished asks the page whether the answer is in, never waiting.
// The browser has no separate connect timeout: the whole transfer is bounded by timeoutSeconds, or by
// connectTimeoutSeconds when that is the only limit given. A body larger than maxResponseBytes ends
// the transfer as soon as it passes the limit (or at once, when its declared length does).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace platform::web {

class WebHttpClient : public HttpClient {
  public:
    ~WebHttpClient() override;  // cancels every transfer

    RequestId Start(HttpRequest request) override;
    bool Finished(RequestId id) const override;
    HttpResponse Take(RequestId id) override;
    void Cancel(RequestId id) override;
    size_t Pending() const override { return started.size(); }

  private:
    std::vector<RequestId> started;
    std::vector<std::pair<RequestId, std::string>> refused;  // never handed to the browser
};

}  // namespace platform::web
