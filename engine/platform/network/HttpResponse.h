#pragma once
// The outcome of one HttpRequest, handed to its callback on the main thread
// and valid only during that call.
//
// isSucceed() is true only for a complete reply with a 2xx status. Every
// other outcome is a failure with a one-line reason in getErrorBuffer():
// no connection, refused, timeout, TLS error, an HTTP error status (its
// body is kept), a body cut off by the peer or by the size cap (the partial
// body is dropped, so a prefix is never mistaken for a reply).

#include <string>

namespace engine {

class HttpRequest;

class HttpResponse {
public:
    HttpResponse(HttpRequest* request, long responseCode, bool succeeded, std::string errorText, std::string body)
        : request_(request), responseCode_(responseCode), succeeded_(succeeded), errorText_(std::move(errorText)),
          body_(std::move(body)) {}

    HttpRequest* getHttpRequest() const { return request_; }
    /// The HTTP status; 0 when no reply arrived.
    long getResponseCode() const { return responseCode_; }
    bool isSucceed() const { return succeeded_; }
    /// Why the request failed; empty on success.
    const std::string& getErrorBuffer() const { return errorText_; }
    /// The body bytes.
    const std::string& getResponseData() const { return body_; }

private:
    HttpRequest* request_;
    long responseCode_;
    bool succeeded_;
    std::string errorText_;
    std::string body_;
};

} // namespace engine
