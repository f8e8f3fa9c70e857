#pragma once
// One HTTP request for HttpClient: URL, method, raw body and the reply
// handler. The request keeps its target alive (a scene, a layer) until the
// reply has been handled, so the handler never runs on a freed object.
// Main thread only; do not change a request after sending it.

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

enum class HttpMethod { Get, Post };

/// Runs on the main thread with the finished (or failed) response.
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    /// Autoreleased.
    static HttpRequest* create();

    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }

    void setMethod(HttpMethod method) { method_ = method; }
    HttpMethod getMethod() const { return method_; }

    /// The POST body, sent as given.
    void setRequestData(std::string data) { requestData_ = std::move(data); }
    const std::string& getRequestData() const { return requestData_; }

    /// `target` (may be null) is retained until the reply has been handled.
    void setResponseCallback(Ref* target, HttpResponseCallback callback);
    Ref* getTarget() const { return target_.get(); }
    const HttpResponseCallback& getResponseCallback() const { return callback_; }

    /// A free label that comes back with the response (logs, tests).
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }

private:
    HttpRequest() = default;

    std::string url_;
    HttpMethod method_ = HttpMethod::Get;
    std::string requestData_;
    RefPtr<Ref> target_;
    HttpResponseCallback callback_;
    std::string tag_;
};

} // namespace engine
