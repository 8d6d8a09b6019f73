/*
 * Runs HTTP transfers through the browser's fetch and lets C++ poll for their results. Start hands
 * a request to the page under its id; promise callbacks there fill in the status, body and error
 * and mark the transfer done, which Finished reads. Take then sizes its buffers from the page's
 * entry, copies the answer out and removes the entry. An id stays in started until it is taken or
 * cancelled, and one that was refused before reaching the page is also in refused, so both lists
 * must be kept in step.
 */
#include "platform/web/web_http.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

// The page keeps every transfer in Module.blockfallHttp by id until it is taken or cancelled:
// { done, status, body (bytes), error, abort }.
EM_JS(void, blockfall_http_start,
      (double id, const char* method, const char* url, const char* headerLines, const char* body,
       int bodySize, double timeoutMs, double maxBytes),
      {
          var transfers = Module.blockfallHttp || (Module.blockfallHttp = {});
          var t = {done : false, status : 0, body : new Uint8Array(0), error : ""};
          transfers[id] = t;
          var headers = new Headers();
          var lines = UTF8ToString(headerLines).split("\n");
          try {
              // Names and values alternate, and the final newline leaves one empty string after
              // the split: "A\n1\n" gives "A", "1", "", so the bound on i + 1 stops before the
              // empty one.
              for (var i = 0; i + 1 < lines.length; i += 2) headers.append(lines[i], lines[i + 1]);
          } catch (e) {
              // Headers.append throws on an invalid name or value. The transfer ends here without
              // an abort function, which is why cancelling checks for one.
              t.error = "The browser refused a header: " + e.message;
              t.done = true;
              return;
          }
          var controller = new AbortController();
          var timedOut = false;
          var timer = timeoutMs > 0 ? setTimeout(
                                          function() {
                                              // Set before aborting, because the rejection that
                                              // follows looks like any other abort and only this
                                              // flag tells it is a timeout.
                                              timedOut = true;
                                              controller.abort();
                                          },
                                          timeoutMs)
                                    : 0;
          t.abort = function() {
              clearTimeout(timer);
              controller.abort();
          };
          var init = {
              method : UTF8ToString(method),
              headers : headers,
              signal : controller.signal,
              credentials : "omit",
              cache : "no-store"
          };
          if (bodySize > 0) init.body = HEAPU8.slice(body, body + bodySize);
          var finish = function(error) {
              // The timer is cleared only when the whole transfer settles, so the limit covers
              // reading the body as well as waiting for the headers.
              clearTimeout(timer);
              t.error = error;
              t.done = true;
          };
          var tooLarge = false;
          // The body read piece by piece: one larger than maxBytes ends the transfer as it passes it.
          var read = function(response) {
              // A missing Content-Length gives Number(null), which is 0, so this early check
              // passes and the count of received bytes below enforces the limit.
              var declared = Number(response.headers.get("Content-Length"));
              if (maxBytes > 0 && declared > maxBytes) {
                  tooLarge = true;
                  controller.abort();
                  throw new Error("too large");
              }
              // Without a readable stream the body is fetched in one go, and the piecewise count
              // does not apply.
              if (!response.body) return response.arrayBuffer();
              var reader = response.body.getReader();
              var parts = [];
              var size = 0;
              // Each read returns the promise of the next one, so the chain resolves only at the
              // end, with the joined bytes.
              var next = function() {
                  return reader.read().then(function(piece) {
                      if (piece.done) {
                          // Pieces of 3 and 5 bytes make an array of 8, filled at offsets 0 and 3.
                          var all = new Uint8Array(size);
                          var at = 0;
                          parts.forEach(function(p) {
                              all.set(p, at);
                              at += p.length;
                          });
                          return all;
                      }
                      // Counted before the piece is kept: with a limit of 10, pieces of 6 and 4
                      // pass, while 6 and 5 reach 11 and end the transfer.
                      size += piece.value.length;
                      if (maxBytes > 0 && size > maxBytes) {
                          tooLarge = true;
                          controller.abort();
                          throw new Error("too large");
                      }
                      parts.push(piece.value);
                      return next();
                  });
              };
              return next();
          };
          fetch(UTF8ToString(url), init)
              .then(function(response) {
                  // Stored as soon as the headers arrive, so a later failure can be told apart
                  // from a request that got no answer.
                  t.status = response.status;
                  return read(response);
              })
              .then(
                  function(bytes) {
                      t.body = new Uint8Array(bytes);
                      // An HTTP error still keeps its body, so the caller gets the status, the
                      // server's answer and an error text together.
                      finish(t.status >= 400 ? "HTTP error " + t.status : "");
                  },
                  function(e) {
                      if (tooLarge) {
                          t.body = new Uint8Array(0);
                          finish("The answer is larger than " + maxBytes + " bytes");
                      } else if (timedOut) {
                          // Headers may already have arrived, so the status is reset and a timeout
                          // reports 0 at whatever stage it struck.
                          t.status = 0;
                          finish("Operation timed out after " + Math.round(timeoutMs) + " milliseconds");
                      } else {
                          finish(t.status ? "The answer was cut off: " + e.message
                                          : "The request failed: " + e.message);
                      }
                  });
      });

// An unknown id counts as done, so polling for it cannot go on forever.
EM_JS(int, blockfall_http_done, (double id), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    return !t || t.done ? 1 : 0;
});

// The status of a finished transfer (0 for none); its body and error sizes in bytes.
EM_JS(int, blockfall_http_status, (double id), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    return t ? t.status : 0;
});
EM_JS(int, blockfall_http_body_size, (double id), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    return t ? t.body.length : 0;
});
EM_JS(int, blockfall_http_error_size, (double id), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    return t ? lengthBytesUTF8(t.error) : 0;
});
// Copies the body and the error (UTF-8, with room for its terminating zero) out, and forgets the
// transfer.
EM_JS(void, blockfall_http_take, (double id, char* body, char* error, int errorCapacity), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    if (!t) return;
    HEAPU8.set(t.body, body);
    stringToUTF8(t.error, error, errorCapacity);
    delete Module.blockfallHttp[id];
});
// Callbacks that run after this still write to their own t, but it can no longer be found by id.
EM_JS(void, blockfall_http_cancel, (double id), {
    var t = Module.blockfallHttp && Module.blockfallHttp[id];
    if (!t) return;
    if (t.abort) t.abort();
    delete Module.blockfallHttp[id];
});

namespace platform::web {
namespace {

double JsId(HttpClient::RequestId id) { return static_cast<double>(id); }  // exact below 2^53

}  // namespace

WebHttpClient::~WebHttpClient() {
    for (RequestId id : started) blockfall_http_cancel(JsId(id));
}

HttpClient::RequestId WebHttpClient::Start(HttpRequest request) {
    const RequestId id = NextId();
    // Recorded before the URL check, so a refused request also counts as pending and reports its
    // error through Take.
    started.push_back(id);
    if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
        refused.emplace_back(id, "Only http and https URLs are requested: " + request.url);
        return id;
    }
    std::string lines;
    for (const HttpHeader& h : request.headers) lines += h.name + "\n" + h.value + "\n";
    // With timeoutSeconds 0 and connectTimeoutSeconds 10 the page gets 10000 ms; if neither is
    // positive it gets 0 and sets no timer.
    const float timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : request.connectTimeoutSeconds;
    // The page copies the strings and the body before this call returns, so request and lines need
    // not outlive it.
    blockfall_http_start(JsId(id), request.method.c_str(), request.url.c_str(), lines.c_str(),
                         request.body.data(), static_cast<int>(request.body.size()),
                         static_cast<double>(std::max(timeout, 0.0f)) * 1000.0,
                         static_cast<double>(request.maxResponseBytes));
    return id;
}

bool WebHttpClient::Finished(RequestId id) const {
    if (std::find(started.begin(), started.end(), id) == started.end()) return true;
    for (const auto& r : refused)
        if (r.first == id) return true;
    return blockfall_http_done(JsId(id)) != 0;
}

HttpResponse WebHttpClient::Take(RequestId id) {
    HttpResponse response;
    if (std::find(started.begin(), started.end(), id) == started.end()) {
        response.error = "No such request";
        return response;
    }
    // Removed whatever the outcome, so a second Take of the same id gets "No such request".
    std::erase(started, id);
    for (auto it = refused.begin(); it != refused.end(); ++it)
        if (it->first == id) {
            response.error = std::move(it->second);
            refused.erase(it);
            return response;
        }
    if (!blockfall_http_done(JsId(id))) {  // taken too early: it is dropped
        blockfall_http_cancel(JsId(id));
        response.error = "The request had not finished";
        return response;
    }
    response.status = blockfall_http_status(JsId(id));
    response.body.resize(static_cast<size_t>(blockfall_http_body_size(JsId(id))));
    // The extra byte holds the terminating zero that stringToUTF8 writes: a 5-byte error needs 6,
    // and the resize after the copy brings it back to 5.
    std::string error(static_cast<size_t>(blockfall_http_error_size(JsId(id))) + 1, '\0');
    blockfall_http_take(JsId(id), response.body.data(), error.data(), static_cast<int>(error.size()));
    error.resize(error.size() - 1);
    response.error = std::move(error);
    return response;
}

// Unknown or already taken ids are ignored. For a refused request the page has no entry, so the
// last call does nothing.
void WebHttpClient::Cancel(RequestId id) {
    if (std::find(started.begin(), started.end(), id) == started.end()) return;
    std::erase(started, id);
    std::erase_if(refused, [id](const auto& r) { return r.first == id; });
    blockfall_http_cancel(JsId(id));
}

}  // namespace platform::web
