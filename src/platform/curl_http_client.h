// The HTTP client of the desktop and headless builds, on libcurl's multi interface: stepped once a
// frame on the frame thread (one curl_multi_perform, then every finished transfer collected), never
// waiting on the network. Transfers use no signals (CURLOPT_NOSIGNAL), follow up to 8 redirects, speak
// http and https only, and verify certificates. The header shows no curl type.
#pragma once

#include <memory>

#include "platform/frame_services.h"
#include "platform/http.h"

namespace platform {

class CurlHttpClient : public HttpClient, public FrameService {
  public:
    CurlHttpClient();
    ~CurlHttpClient() override;  // cancels every transfer

    RequestId Start(HttpRequest request) override;
    bool Finished(RequestId id) const override;
    HttpResponse Take(RequestId id) override;
    void Cancel(RequestId id) override;
    size_t Pending() const override;

    // Moves the transfers on and collects those that ended (StepFrame does it once a frame).
    void Poll();
    void StepFrame(float /*dt*/) override { Poll(); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace platform
