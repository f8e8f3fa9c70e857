/*
 * Requests sent on the main thread are copied into Transfer objects and queued for a worker
 * thread, which drives them all through one libcurl multi handle. The worker's loop takes new
 * arrivals, starts them, collects finished ones, ends stalled ones and then sleeps until something
 * is due. Each outcome goes through deliver(), which posts the reply to MainThreadQueue, where the
 * callback runs and the request is released. The mutex guards only the arrival list and the stop
 * flag; the pending count and the client pointer belong to the main thread.
 */
#include "engine/platform/network/HttpClient.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/network/CurlSupport.h"
#include "engine/platform/network/ProgressWatch.h"

namespace engine {
namespace {

// How long the worker sleeps in libcurl when nothing sooner is due.
constexpr std::chrono::milliseconds longestWait{1000};

std::string methodName(HttpMethod method) { return method == HttpMethod::Post ? "POST" : "GET"; }

// What the worker thread needs of a request. The request object itself is
// only touched on the main thread (reference counts are not thread-safe).
struct Transfer {
    explicit Transfer(const TransferTimeouts& timeouts) : watch(timeouts) {}

    // Carried as a plain pointer: the retain in send() keeps it alive until the posted reply
    // releases it.
    HttpRequest* request = nullptr;
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::string requestData;
    std::size_t maxBodyBytes = 0;
    // Made on the worker in begin(), and destroyed only after its handle has left the multi
    // handle.
    std::unique_ptr<CurlTransfer> curl;
    ProgressWatch watch;
    // The status of the latest header block, which the redirect check needs while headers are
    // still arriving; the code reported to the caller is asked of libcurl instead.
    long status = 0;
    std::string body;
    // Tells finish() that the write error was caused by the size cap and not by a real failure.
    bool overCap = false;
    /// Where a redirect off the original scheme, host and port would have sent the request's body.
    std::string refusedRedirect;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    CURL* easy() const { return curl ? curl->handle() : nullptr; }
};

// Cuts off the header's name and the blanks and line end around its value: "Location: /a\r\n" with
// a name length of 9 gives "/a".
std::string headerValue(std::string_view line, std::size_t nameLength) {
    std::string_view value = line.substr(nameLength);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return std::string(value);
}

// A body is never carried to another server: a redirect to another scheme, host
// or port (another server on the same machine) ends the request.
bool isRedirectOffOrigin(Transfer& transfer, std::string_view line) {
    constexpr std::string_view location = "location:";
    if (transfer.method != HttpMethod::Post || transfer.status < 300 || transfer.status > 399) return false;
    if (line.size() < location.size() || strncasecmp(line.data(), location.data(), location.size()) != 0) return false;
    char* current = nullptr;
    // A relative Location refers to the hop now being answered, which after an earlier redirect is
    // no longer the URL first requested.
    curl_easy_getinfo(transfer.easy(), CURLINFO_EFFECTIVE_URL, &current);
    const std::string target = resolveUrl(current ? current : transfer.url, headerValue(line, location.size()));
    // The comparison is with the first URL, not the current hop. As originOf() fills in default
    // ports, an https target that spells out port 443 matches one without a port, while port 8443
    // does not.
    if (!target.empty() && originOf(target) == originOf(transfer.url)) return false;
    // An unresolvable target is recorded as the raw header value, since finish() recognises a
    // refused redirect by this text not being empty.
    transfer.refusedRedirect = target.empty() ? headerValue(line, location.size()) : target;
    return true;
}

std::size_t readHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    transfer->watch.received(bytes);
    // Every reply in a redirect chain opens with its own status line, so the status is overwritten
    // each time. In "HTTP/1.1 302 Found" the space is at index 8 and the three characters after it
    // give 302.
    if (line.rfind("HTTP/", 0) == 0) {
        const std::size_t space = line.find(' ');
        transfer->status =
            space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        return bytes;
    }
    // Returning fewer bytes than were given makes libcurl abort, here before it follows the
    // redirect and sends the body on.
    return isRedirectOffOrigin(*transfer, line) ? 0 : bytes;
}

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->watch.received(bytes);
    // A body of exactly the cap passes. With a cap of 1048576 and 1040000 bytes held, a piece of
    // 16384 would make 1056384, so the transfer ends and none of that piece is stored.
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->overCap = true;
        return 0; // makes libcurl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

} // namespace

// Held through shared pointers by the client, the running thread and each posted reply, so it can
// outlive the HttpClient until the last reply has run.
struct HttpClient::Worker : std::enable_shared_from_this<HttpClient::Worker> {
    // Main thread only.
    HttpClient* client = nullptr;
    // Raised in send() and lowered after the callback, both on the main thread, so it needs no
    // lock.
    std::size_t pendingCount = 0;

    // Set in the client's constructor before the thread exists, and not changed afterwards, so the
    // worker reads it without the lock.
    TransferTimeouts timeouts;
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex mutex;
    std::vector<Transfer*> incoming;
    // Never goes back to false: a stopped client cannot be started again.
    bool stopping = false;

    ~Worker() {
        if (multi) curl_multi_cleanup(multi);
    }
    void enqueue(Transfer* transfer);
    void stop();
    bool hasStopped() {
        std::lock_guard lock(mutex);
        return stopping;
    }
    void run();
    /// False when the transfer could not start (it has been answered).
    bool begin(Transfer* transfer);
    void finish(Transfer* transfer, CURLcode result);
    void endStalled(std::vector<Transfer*>& active);
    int waitMilliseconds(const std::vector<Transfer*>& active) const;
    void deliver(Transfer* transfer, long code, bool succeeded, std::string error, std::string body);
};

void HttpClient::Worker::enqueue(Transfer* transfer) {
    {
        std::lock_guard lock(mutex);
        incoming.push_back(transfer);
    }
    // The thread starts with the first request. The thread object has no lock of its own, so
    // enqueue() and stop() must be called from the same thread.
    if (!thread.joinable()) thread = std::thread([self = shared_from_this()] { self->run(); });
    // Comes after the push, so the woken loop finds the transfer. A wake-up sent while the worker
    // is not polling ends its next poll at once.
    curl_multi_wakeup(multi);
}

void HttpClient::Worker::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    curl_multi_wakeup(multi);
    // After shutdown() the destructor calls this again, and the check makes the second call
    // harmless.
    if (thread.joinable()) thread.join();
}

void HttpClient::Worker::run() {
    std::vector<Transfer*> active;
    for (;;) {
        std::vector<Transfer*> arrived;
        bool stopNow;
        {
            std::lock_guard lock(mutex);
            // Arrivals and the stop flag are taken under one lock, so whatever was queued before
            // the stop is still answered in this last pass.
            arrived.swap(incoming);
            stopNow = stopping;
        }
        for (Transfer* transfer : arrived) {
            if (stopNow) {
                deliver(transfer, 0, false, "HTTP client shut down", {});
            } else if (begin(transfer)) {
                active.push_back(transfer);
            }
        }
        if (stopNow) break;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            Transfer* transfer = nullptr;
            // Recovers the Transfer that begin() stored in the handle.
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Copied out first, because the message is no longer valid once finish() removes the
            // handle.
            const CURLcode result = message->data.result;
            // Must precede finish(), which ends in the Transfer being deleted; a pointer left in
            // the list would dangle.
            std::erase(active, transfer);
            finish(transfer, result);
        }
        // Runs after the finished transfers are collected, so one that completed in this pass is
        // not reported as stalled.
        endStalled(active);
        curl_multi_poll(multi, nullptr, 0, waitMilliseconds(active), nullptr);
    }
    for (Transfer* transfer : active) {
        curl_multi_remove_handle(multi, transfer->easy());
        transfer->curl.reset();
        deliver(transfer, 0, false, "HTTP client shut down", {});
    }
}

// The no-reply-data limit is kept here to the millisecond; libcurl's own
// low-speed check averages over seconds and ends a stalled reply late.
void HttpClient::Worker::endStalled(std::vector<Transfer*>& active) {
    const auto now = ProgressWatch::Clock::now();
    for (auto it = active.begin(); it != active.end();) {
        Transfer* transfer = *it;
        if (!transfer->watch.hasExpired(now)) {
            ++it;
            continue;
        }
        it = active.erase(it);
        long code = 0;
        // Read while the handle still exists; it stays 0 when no status has arrived.
        curl_easy_getinfo(transfer->easy(), CURLINFO_RESPONSE_CODE, &code);
        curl_multi_remove_handle(multi, transfer->easy());
        transfer->curl.reset();
        deliver(transfer, code, false, transfer->watch.describe(), {});
    }
}

int HttpClient::Worker::waitMilliseconds(const std::vector<Transfer*>& active) const {
    std::chrono::milliseconds wait = longestWait;
    const auto now = ProgressWatch::Clock::now();
    for (const Transfer* transfer : active) {
        // Rounding up keeps the loop from waking early: with 250.4 ms left it waits 251 ms, and
        // with 0.4 ms left 1 ms instead of spinning on zero. A transfer without a deadline does
        // not shorten the wait.
        if (const auto deadline = transfer->watch.deadline())
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
    }
    // A deadline already past gives a negative wait, which becomes 0, so the next pass comes at
    // once.
    return static_cast<int>(std::max(wait, std::chrono::milliseconds{0}).count());
}

bool HttpClient::Worker::begin(Transfer* transfer) {
    transfer->curl = std::make_unique<CurlTransfer>();
    std::string reason;
    if (!transfer->curl->target(transfer->url, timeouts, reason)) {
        transfer->curl.reset();
        deliver(transfer, 0, false, reason, {});
        return false;
    }
    CURL* easy = transfer->easy();
    transfer->watch.attachTo(easy);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    // Lets libcurl refuse a reply by its announced length; collectBody() counts the bytes for
    // replies that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxBodyBytes));
    if (transfer->method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes. libcurl does not copy the data, so
        // requestData must stay unchanged in the Transfer until the handle is gone.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestData.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestData.data());
    }
    curl_multi_add_handle(multi, easy);
    return true;
}

void HttpClient::Worker::finish(Transfer* transfer, CURLcode result) {
    long code = 0;
    curl_easy_getinfo(transfer->easy(), CURLINFO_RESPONSE_CODE, &code);
    curl_multi_remove_handle(multi, transfer->easy());
    transfer->curl.reset();

    // A refused redirect and an exceeded cap both surface as a write error, so they are tested
    // before the general result to give the caller the real reason.
    if (!transfer->refusedRedirect.empty()) {
        deliver(transfer, code, false,
                "redirect to another scheme, host or port not followed: " + transfer->refusedRedirect, {});
    } else if (transfer->overCap || result == CURLE_FILESIZE_EXCEEDED) {
        deliver(transfer, code, false, "reply body larger than " + std::to_string(transfer->maxBodyBytes) + " bytes",
                {});
    } else if (result != CURLE_OK) {
        deliver(transfer, code, false, describeTransferError(result, transfer->errorBuffer), {});
    } else if (code < 200 || code > 299) {
        deliver(transfer, code, false, "HTTP status " + std::to_string(code), std::move(transfer->body));
    } else {
        deliver(transfer, code, true, {}, std::move(transfer->body));
    }
}

// Takes ownership of the Transfer and deletes it, so its handle must be gone already. It runs on
// the worker or, for requests refused in send(), on the main thread, and in both cases the
// callback is posted rather than called here.
void HttpClient::Worker::deliver(Transfer* transfer, long code, bool succeeded, std::string error, std::string body) {
    if (!succeeded) logWarning("HTTP " + methodName(transfer->method) + " " + transfer->url + " failed: " + error);
    HttpRequest* request = transfer->request;
    delete transfer;
    MainThreadQueue::getInstance().post(
        [self = shared_from_this(), request,
         response = HttpResponse(request, code, succeeded, std::move(error), std::move(body))]() mutable {
            if (const HttpResponseCallback& callback = request->getResponseCallback())
                callback(self->client, &response);
            // Lowered only after the callback, so a callback that asks for the pending count still
            // sees its own request in it.
            --self->pendingCount;
            request->release();
        });
}

HttpClient& HttpClient::getInstance() {
    // The queue that replies go to is made first, so it outlives the client at exit.
    MainThreadQueue::getInstance();
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient(HttpClientSettings settings) : settings_(settings), worker_(std::make_shared<Worker>()) {
    ensureCurlInitialised();
    worker_->client = this;
    worker_->timeouts = settings_.timeouts;
    // This can fail and leave a null handle; send() tests for that before anything is queued.
    worker_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The thread is joined before the client pointer is cleared, so all replies are posted by then
    // and those not yet run see a null client.
    worker_->stop();
    worker_->client = nullptr;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    if (worker_->hasStopped()) {
        // No frame may follow to answer it, so a request held now would keep its sender past the end.
        logWarning("HTTP " + methodName(request->getMethod()) + " " + request->getUrl() +
                   " not sent: the HTTP client has shut down");
        return;
    }
    // Balanced by the release in deliver(), so from here on every path must end there, or the
    // request and its target would be kept for good.
    request->retain();
    ++worker_->pendingCount;
    auto* transfer = new Transfer(settings_.timeouts);
    transfer->request = request;
    transfer->url = request->getUrl();
    transfer->method = request->getMethod();
    transfer->requestData = request->getRequestData();
    transfer->maxBodyBytes = settings_.maxBodyBytes;
    std::string reason;
    if (!worker_->multi) {
        worker_->deliver(transfer, 0, false, "HTTP client unavailable", {});
    } else if (!isPermittedUrl(transfer->url, reason)) {
        worker_->deliver(transfer, 0, false, reason, {});
    } else {
        worker_->enqueue(transfer);
    }
}

std::size_t HttpClient::getPendingCount() const { return worker_->pendingCount; }

void HttpClient::shutdown() {
    // Once the worker has been joined, every outstanding reply is in the queue, so the next line
    // can run the callbacks now.
    worker_->stop();
    MainThreadQueue::getInstance().runPending();
}

} // namespace engine
