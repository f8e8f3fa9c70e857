// The room's side of the server account: the account is created once, and
// every entry into the room after the tutorial logs in with it. A positive
// login count shows that day's login bonus.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/json/JsonText.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/platform/network/HttpRequest.h"
#include "engine/platform/network/HttpResponse.h"
#include "game/app/ServerConfig.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/state/StateConfig.h"

namespace {

// The usual text form of a UUID has 36 characters, so it fits with room to spare.
constexpr std::size_t kMaxUuidLength = 64;

/// The id goes into a form body as it is: only letters, digits and '-' are taken.
bool isUsableUuid(const std::string& uuid) {
    // An empty id must not be stored, since prepareLogin takes an empty string to mean that no
    // account exists.
    if (uuid.empty() || uuid.size() > kMaxUuidLength) return false;
    for (char c : uuid)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

/// A whole number within `Integer`, or nothing.
template <typename Integer> bool readInteger(const picojson::value& value, Integer& out) {
    if (!value.is<double>()) return false;
    const double number = value.get<double>();
    // The upper bound is a power of two, exact as a double; the largest Integer itself may not be.
    constexpr double upperBound = 2.0 * static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1);
    if (!std::isfinite(number) || number < static_cast<double>(std::numeric_limits<Integer>::min()) ||
        number >= upperBound)
        return false;
    out = static_cast<Integer>(number);
    return true;
}

// Both account calls go through here as POSTs: creation sends an empty body, login sends the id as
// a form field.
void send(const std::string& url, std::string body, engine::Ref* target, engine::HttpResponseCallback callback) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setMethod(engine::HttpMethod::Post);
    request->setRequestData(std::move(body));
    // The request holds the room until its reply has been handled.
    request->setResponseCallback(target, std::move(callback));
    engine::HttpClient::getInstance().send(request);
}

} // namespace

// The stored id alone decides the path. A new account also ends in login, called from
// createAccountComplete.
void MainScene::prepareLogin() {
    const std::string uuid = engine::KeyValueStore::getInstance().getStringForKey(state_config::kUuidKey);
    if (uuid.empty()) {
        createAccount();
    } else {
        login(uuid);
    }
}

void MainScene::createAccount() {
    send(ServerConfig::getAccountUrl(), std::string(), this,
         [this](engine::HttpClient* client, engine::HttpResponse* response) {
             createAccountComplete(client, response);
         });
}

// Every early return leaves the key unwritten, so the next prepareLogin asks for an account again.
void MainScene::createAccountComplete(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    engine::logInfo("responseCode:" + std::to_string(response->getResponseCode()) + " " + response->getErrorBuffer());
    picojson::value reply;
    std::string error;
    // The object test has to come before the lookup by key, which picojson allows on objects only.
    // A missing key then yields a null value, which the string test below rejects.
    if (!engine::parseJsonText(response->getResponseData(), reply, error) || !reply.is<picojson::object>()) return;
    const picojson::value& uuid = reply.get("uuid");
    if (!uuid.is<std::string>() || !isUsableUuid(uuid.get<std::string>())) {
        engine::logWarning("Login: the account reply holds no usable uuid; no account is stored");
        return;
    }
    // Stored before the login is sent, so if that login fails the account is kept and the next
    // entry logs in with the same id.
    engine::KeyValueStore::getInstance().setStringForKey(state_config::kUuidKey, uuid.get<std::string>());
    login(uuid.get<std::string>());
}

void MainScene::login(std::string uuid) {
    engine::Analytics::get().setUserId(uuid);
    send(ServerConfig::getLoginUrl(), "uuid=" + uuid, this,
         [this](engine::HttpClient* client, engine::HttpResponse* response) { loginComplete(client, response); });
}

void MainScene::loginComplete(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    picojson::value reply;
    std::string error;
    if (!engine::parseJsonText(response->getResponseData(), reply, error) || !reply.is<picojson::object>()) return;
    const picojson::value& status = reply.get("status");
    if (!status.is<bool>() || !status.get<bool>()) return;
    const picojson::value& data = reply.get("data");
    if (!data.is<picojson::object>()) return;
    int count = 0;
    // Seconds since 1970 outgrow 32 bits in January 2038.
    std::int64_t timestamp = 0;
    if (!readInteger(data.get("count"), count) || !readInteger(data.get("timestamp"), timestamp)) return;
    engine::KeyValueStore::getInstance().setInteger64ForKey(state_config::kLoginTimeKey, timestamp);
    if (count <= 0) return;
    engine::Node* view = getMainView();
    if (LoginBonusLayer* bonus = view ? LoginBonusLayer::create(count) : nullptr)
        view->addChild(bonus, room_config::kOverlayZOrder);
}
