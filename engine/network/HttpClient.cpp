// Contents
//   1. Header lines as libcurl must be given them
//   2. Transfer: one easy handle on the worker thread
//   3. Worker: the thread, the multi handle and the read time-out
//   4. HttpClient::Core: the main-thread side (requests in flight, delivery)
//   5. HttpClient
#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/base/MainThread.h"
#include "engine/network/NetworkActivity.h"

namespace engine {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What the worker needs to run one request. The request itself stays on the main thread: its
// completion may own objects of the caller, which must not be destroyed on the worker.
struct TransferSpec {
    uint64_t id = 0;
    std::string url;
    HttpRequest::Method method = HttpRequest::Method::Get;
    std::vector<std::string> headerLines;
    std::string body;
    int connectTimeout = HttpClient::kDefaultTimeoutSeconds;
    int readTimeout = HttpClient::kDefaultTimeoutSeconds;
    std::shared_ptr<const std::string> trustedPem;  // a phone's bundle is large: shared, not copied
};

struct TransferResult {
    uint64_t id = 0;
    bool completed = false;  // the exchange finished, whatever its status
    long responseCode = 0;
    std::string body;
    std::string rawHeader;
    std::string errorText;
    std::string unfollowed;  // why the redirect that ended the request was not followed
};

// ---- 1. Header lines as libcurl must be given them ----------------------------------------------

bool isCurlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// libcurl drops an entry whose value is blank and rewrites one without a colon.
bool curlSendsVerbatim(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    return std::any_of(line.begin() + static_cast<std::ptrdiff_t>(colon) + 1, line.end(),
                       [](char c) { return !isCurlSpace(c); });
}

// A line such as "Cookie: " with nothing after the blank must go out as given, yet libcurl would
// drop it. libcurl sends an entry that passes its check byte for byte with CRLF appended, so such
// a line rides on the entry before it, joined by CRLF (lines holding CR or LF were refused
// before). This needs HTTP/1.1, which every transfer is pinned to.
std::vector<std::string> curlHeaderEntries(const std::vector<std::string>& lines) {
    std::vector<std::string> entries;
    for (const std::string& line : lines) {
        if (curlSendsVerbatim(line)) {
            entries.push_back(line);
            continue;
        }
        // libcurl's own Accept line, taken over, carries a first line that has no entry before it.
        if (entries.empty()) entries.emplace_back("Accept: */*");
        entries.back() += "\r\n";
        entries.back() += line;
    }
    // Otherwise libcurl adds "Expect: 100-continue" to larger POSTs and waits for an interim reply.
    entries.emplace_back("Expect:");
    return entries;
}

// ---- 2. Transfer: one easy handle on the worker thread ------------------------------------------

class Transfer {
public:
    Transfer(TransferSpec spec, CURLM* multi) : m_spec(std::move(spec)), m_multi(multi) {}

    ~Transfer() {
        if (m_easy) {
            if (m_added) curl_multi_remove_handle(m_multi, m_easy);
            curl_easy_cleanup(m_easy);
        }
        curl_slist_free_all(m_headers);
    }

    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Adds the transfer to the multi handle; on failure `error` says why and nothing was sent.
    bool start(std::string& error);

    bool owns(CURL* easy) const { return easy == m_easy; }
    int readTimeout() const { return m_spec.readTimeout; }

    // The read time-out counts from the moment the connection is ready, then from each byte.
    bool idleTooLong(SteadyClock::time_point now) const {
        return m_connected && m_spec.readTimeout > 0 &&
               now - m_lastActivity > std::chrono::seconds(m_spec.readTimeout);
    }

    TransferResult finish(CURLcode code);
    TransferResult fail(std::string error);

    // After a GET ended with a redirect that may be followed: the same transfer starts again at
    // the new address, and true is returned. Otherwise false, the reply being the final one.
    bool followRedirect(CURLcode code);

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onPrerequest(void* self, char*, char*, int, int);
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);

    void touch() { m_lastActivity = SteadyClock::now(); }

    TransferSpec m_spec;
    CURLM* m_multi;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    bool m_added = false;
    bool m_connected = false;
    curl_off_t m_uploaded = 0;
    int m_redirects = 0;
    SteadyClock::time_point m_lastActivity = SteadyClock::now();
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    TransferResult m_result;
};

bool Transfer::start(std::string& error) {
    for (const std::string& line : m_spec.headerLines) {
        if (line.find_first_of("\r\n") != std::string::npos) {
            error = "a header line holds a line break";
            return false;
        }
    }
    m_easy = curl_easy_init();
    if (!m_easy) {
        error = "libcurl could not create a transfer";
        return false;
    }
    for (const std::string& entry : curlHeaderEntries(m_spec.headerLines)) {
        curl_slist* grown = curl_slist_append(m_headers, entry.c_str());
        if (!grown) {
            error = "out of memory for the header lines";
            return false;
        }
        m_headers = grown;
    }

    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(e, CURLOPT_URL, m_spec.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headers);
    if (m_spec.method == HttpRequest::Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_spec.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, m_spec.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_spec.trustedPem && !m_spec.trustedPem->empty()) {
        curl_blob blob{const_cast<char*>(m_spec.trustedPem->data()), m_spec.trustedPem->size(),
                       CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (m_spec.connectTimeout > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_spec.connectTimeout));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::onPrerequest);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    if (curl_multi_add_handle(m_multi, e) != CURLM_OK) {
        error = "libcurl refused the transfer";
        return false;
    }
    m_added = true;
    return true;
}

namespace {

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port of an address, lower case, the port spelt out; empty when it does not parse.
std::string originOf(const char* url) {
    std::string origin;
    CURLU* parsed = curl_url();
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
        for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
            char* text = nullptr;
            if (curl_url_get(parsed, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
                origin.clear();
                break;
            }
            std::string piece = text;
            curl_free(text);
            std::transform(piece.begin(), piece.end(), piece.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            origin += piece + (part == CURLUPART_PORT ? "" : "|");
        }
    }
    curl_url_cleanup(parsed);
    return origin;
}

}  // namespace

bool Transfer::followRedirect(CURLcode code) {
    long status = 0;
    char* next = nullptr;
    char* current = nullptr;
    if (code != CURLE_OK || m_spec.method != HttpRequest::Method::Get) return false;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(m_easy, CURLINFO_REDIRECT_URL, &next);
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &current);
    if (!isRedirect(status) || next == nullptr || current == nullptr) return false;
    const std::string from = originOf(current), to = originOf(next);
    if (m_redirects >= HttpClient::kMostRedirects) {
        m_result.unfollowed = "more than " + std::to_string(HttpClient::kMostRedirects) + " redirects";
        return false;
    }
    if (!to.starts_with("http|") && !to.starts_with("https|")) {
        m_result.unfollowed = "a redirect to an address that is neither http nor https";
        return false;
    }
    if (from.starts_with("https|") && to.starts_with("http|")) {
        m_result.unfollowed = "a redirect from https to http";
        return false;
    }
    // The caller's header lines (cookies, keys) were meant for the first server only.
    if (from != to) curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, nullptr);
    curl_multi_remove_handle(m_multi, m_easy);
    m_added = false;
    curl_easy_setopt(m_easy, CURLOPT_URL, next);  // copied by libcurl, before the handle changes
    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return false;
    m_added = true;
    ++m_redirects;
    m_result.body.clear();
    m_result.rawHeader.clear();
    m_errorBuffer[0] = '\0';
    m_connected = false;
    touch();
    return true;
}

TransferResult Transfer::finish(CURLcode code) {
    m_result.id = m_spec.id;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_result.responseCode);
    m_result.completed = code == CURLE_OK;
    if (!m_result.completed) m_result.errorText = m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(code);
    return std::move(m_result);
}

TransferResult Transfer::fail(std::string error) {
    m_result.id = m_spec.id;
    if (m_easy) curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_result.responseCode);
    m_result.completed = false;
    m_result.errorText = std::move(error);
    return std::move(m_result);
}

size_t Transfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->m_result.body.append(data, size * count);
    transfer->touch();
    return size * count;
}

size_t Transfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->m_result.rawHeader.append(data, size * count);
    transfer->touch();
    return size * count;
}

int Transfer::onPrerequest(void* self, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(self);
    transfer->m_connected = true;
    transfer->touch();
    return CURL_PREREQFUNC_OK;
}

// Received bytes are seen by the body and header callbacks; this one notices the upload moving.
int Transfer::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(self);
    if (uploaded != transfer->m_uploaded) {
        transfer->m_uploaded = uploaded;
        transfer->touch();
    }
    return 0;
}

// ---- 3. Worker: the thread, the multi handle and the read time-out ------------------------------

class Worker {
public:
    // Called on the worker thread with the outcome of each transfer.
    using Done = std::function<void(TransferResult)>;

    explicit Worker(Done done)
        : m_done(std::move(done)), m_multi(curl_multi_init()), m_thread([this] { run(); }) {}

    // Aborts every transfer; none of them reports.
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        if (m_multi) curl_multi_wakeup(m_multi);
        m_thread.join();
        if (m_multi) curl_multi_cleanup(m_multi);
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void enqueue(TransferSpec spec) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(spec));
        }
        if (m_multi) curl_multi_wakeup(m_multi);
    }

private:
    // Fine enough for the read time-out, and the loop sleeps in poll while nothing is in flight.
    static constexpr int kBusyPollMs = 100;
    static constexpr int kIdlePollMs = 1000;

    void run();
    void startQueued(std::vector<std::unique_ptr<Transfer>>& active);
    void reapFinished(std::vector<std::unique_ptr<Transfer>>& active);
    void reapIdle(std::vector<std::unique_ptr<Transfer>>& active);

    Done m_done;
    CURLM* m_multi;
    std::mutex m_mutex;
    std::vector<TransferSpec> m_queue;
    bool m_stopping = false;
    std::thread m_thread;  // last: it starts running once everything above exists
};

void Worker::run() {
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
        startQueued(active);
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
        }
        if (m_multi) {
            int running = 0;
            curl_multi_perform(m_multi, &running);
            reapFinished(active);
            reapIdle(active);
            curl_multi_poll(m_multi, nullptr, 0, active.empty() ? kIdlePollMs : kBusyPollMs, nullptr);
        }
    }
    active.clear();  // each transfer leaves the multi handle before it is cleaned up
}

void Worker::startQueued(std::vector<std::unique_ptr<Transfer>>& active) {
    std::vector<TransferSpec> queued;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        queued.swap(m_queue);
    }
    for (TransferSpec& spec : queued) {
        auto transfer = std::make_unique<Transfer>(std::move(spec), m_multi);
        std::string error = "the HTTP client has no multi handle";
        if (m_multi && transfer->start(error)) {
            active.push_back(std::move(transfer));
        } else {
            m_done(transfer->fail(std::move(error)));
        }
    }
}

void Worker::reapFinished(std::vector<std::unique_ptr<Transfer>>& active) {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;  // read before the handle goes away
        auto found =
            std::find_if(active.begin(), active.end(), [easy](const auto& t) { return t->owns(easy); });
        if (found == active.end()) continue;
        if ((*found)->followRedirect(code)) continue;
        m_done((*found)->finish(code));
        active.erase(found);
    }
}

void Worker::reapIdle(std::vector<std::unique_ptr<Transfer>>& active) {
    const auto now = SteadyClock::now();
    for (auto it = active.begin(); it != active.end();) {
        if ((*it)->idleTooLong(now)) {
            m_done((*it)->fail("read time-out: nothing received for " + std::to_string((*it)->readTimeout()) +
                               " s"));
            it = active.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

// ---- 4. HttpClient::Core: the main-thread side --------------------------------------------------

class HttpClient::Core : public std::enable_shared_from_this<Core> {
public:
    // The registration dies with the core, so the counter never reads a dead `this`.
    explicit Core(HttpClient* owner)
        : m_owner(owner), m_activity(NetworkActivity::track([this] { return inFlight.size(); })) {}

    void send(std::shared_ptr<HttpRequest> request);
    void deliver(TransferResult result);
    void shutdown();

    int connectTimeout = kDefaultTimeoutSeconds;
    int readTimeout = kDefaultTimeoutSeconds;
    std::shared_ptr<const std::string> trustedPem;
    std::unordered_map<uint64_t, std::shared_ptr<HttpRequest>> inFlight;

private:
    HttpClient* m_owner;
    uint64_t m_nextId = 1;  // never reused, so a result from before a shutdown finds nothing
    std::unique_ptr<Worker> m_worker;
    NetworkActivity::Registration m_activity;
};

void HttpClient::Core::send(std::shared_ptr<HttpRequest> request) {
    if (!request) return;
    TransferSpec spec;
    spec.id = m_nextId++;
    spec.url = request->url();
    spec.method = request->method();
    spec.headerLines = request->headerLines();
    if (request->method() == HttpRequest::Method::Post) spec.body = request->body();
    spec.connectTimeout = connectTimeout;
    spec.readTimeout = readTimeout;
    spec.trustedPem = trustedPem;
    inFlight.emplace(spec.id, std::move(request));

    if (!m_worker) {
        m_worker = std::make_unique<Worker>([weak = weak_from_this()](TransferResult result) {
            MainQueue::instance().post([weak, result = std::move(result)]() mutable {
                if (auto core = weak.lock()) core->deliver(std::move(result));
            });
        });
    }
    m_worker->enqueue(std::move(spec));
}

void HttpClient::Core::deliver(TransferResult result) {
    auto found = inFlight.find(result.id);
    if (found == inFlight.end()) return;
    std::shared_ptr<HttpRequest> request = std::move(found->second);
    inFlight.erase(found);

    auto response = std::make_shared<HttpResponse>(request);
    const bool statusAccepted = result.responseCode >= 200 && result.responseCode < 300;
    response->setSucceeded(result.completed && statusAccepted);
    response->setResponseCode(result.responseCode);
    if (result.completed && !statusAccepted) {
        result.errorText = "HTTP status " + std::to_string(result.responseCode);
        if (!result.unfollowed.empty()) result.errorText += " (" + result.unfollowed + " is not followed)";
    }
    // The address is left out: its query may carry secrets; the tag tells which request it was.
    if (!result.completed)
        engine::log("HTTP request %s failed: %s", request->tag().c_str(), result.errorText.c_str());
    response->setBody(std::move(result.body));
    response->setRawHeader(std::move(result.rawHeader));
    response->setErrorText(std::move(result.errorText));

    HttpRequest::Completion completion = request->completion();
    if (completion) completion(m_owner, std::move(response));
}

void HttpClient::Core::shutdown() {
    m_worker.reset();
    // Released here, on the main thread, where their completions' captures belong.
    auto dropped = std::move(inFlight);
    inFlight.clear();
}

// ---- 5. HttpClient ------------------------------------------------------------------------------

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    // Constructed first, the queue outlives a process-wide client that the worker posts to.
    MainQueue::instance();
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_core = std::make_shared<Core>(this);
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::send(std::shared_ptr<HttpRequest> request) {
    VANTOR_ASSERT_MAIN_THREAD();
    m_core->send(std::move(request));
}

void HttpClient::setTimeoutForConnect(int seconds) {
    m_core->connectTimeout = seconds;
}

int HttpClient::timeoutForConnect() const {
    return m_core->connectTimeout;
}

void HttpClient::setTimeoutForRead(int seconds) {
    m_core->readTimeout = seconds;
}

int HttpClient::timeoutForRead() const {
    return m_core->readTimeout;
}

void HttpClient::setTrustedCertificates(std::string pem) {
    m_core->trustedPem = std::make_shared<const std::string>(std::move(pem));
}

size_t HttpClient::inFlightCount() const {
    return m_core->inFlight.size();
}

void HttpClient::shutdown() {
    VANTOR_ASSERT_MAIN_THREAD();
    m_core->shutdown();
}

}  // namespace engine
