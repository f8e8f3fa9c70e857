/*
 * Builds autoreleased requests and stores each reply handler together with a reference to the
 * target it works on.
 */
#include "engine/platform/network/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create() {
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseCallback callback) {
    target_.reset(target);
    callback_ = std::move(callback);
}

} // namespace engine
