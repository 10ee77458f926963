#include "f_webrequest_platform.h"

#include <curl/curl.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "f_display_platform.h"
#include "f_message.h"

namespace {

constexpr int default_port = 80;
constexpr int highest_port = 65535;
constexpr long default_connect_timeout_ms = 10000;
constexpr long default_total_timeout_ms = 30000;
// The buffer of a reply that announces no length.
constexpr long unannounced_length = 32768;
// A longer announced length is refused without reading: nothing the client asks for
// answers with more, and the buffer is allocated whole before the read.
constexpr long longest_announced_length = 1 << 20;
// How long a worker waits for the network before it looks at its abandon flag again
// (an abandon also wakes it at once).
constexpr int worker_poll_ms = 1000;
constexpr int message_agent_name = 16;
constexpr long status_first_error = 400;

std::atomic<long> connect_timeout_ms{default_connect_timeout_ms};
std::atomic<long> total_timeout_ms{default_total_timeout_ms};
std::atomic<int> workers{0};
bool library_ready = false;

const char* verb_text(int verb)
{
    switch (verb) {
    case verb_head: return "HEAD";
    case verb_get: return "GET";
    case verb_post: return "POST";
    case verb_put: return "PUT";
    default: return nullptr;
    }
}

int status_result(long status)
{
    switch (status) {
    case 400: return webrequest_bad_request;
    case 401: return webrequest_unauthorised;
    case 403: return webrequest_forbidden;
    case 404: return webrequest_not_found;
    case 405: return webrequest_method_not_allowed;
    case 408: return webrequest_request_timeout;
    case 500: return webrequest_server_error;
    case 503: return webrequest_unavailable;
    case 505: return webrequest_version_not_supported;
    default: return webrequest_network_failure;
    }
}

// A content length as the reply wrote it: digits only, within the longest accepted.
bool parse_length(const std::string& text, long* length)
{
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos || end < begin)
        return false;
    long value = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > longest_announced_length)
            return false;
    }
    *length = value;
    return true;
}

} // namespace

// One request: set up on the game thread, run by its worker, read back on the game thread
// after the notice. Both sides hold it; the last one to let go frees it.
struct f_webrequest_transfer {
    std::mutex lock;
    // Guarded by lock: the client let go of the request; the worker stops and stays quiet.
    bool abandoned = false;
    // Guarded by lock: the worker is done and the fields below are final.
    bool finished = false;
    // Guarded by lock while the worker runs; null once it has cleaned up.
    CURLM* multi = nullptr;

    f_display_platform* display = nullptr;
    int completion_code = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;

    // Written by the worker only.
    CURLcode outcome = CURLE_OK;
    long status = 0;
    bool length_announced = false;
    long announced_length = 0;
    // The announced length is not a number the client accepts.
    bool length_refused = false;
    // More body came than the buffer holds; what fits was kept.
    bool body_full = false;
    std::string received;

    ~f_webrequest_transfer()
    {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (headers != nullptr)
            curl_slist_free_all(headers);
    }

    // Keeps what fits into the buffer read_response will hand out.
    std::size_t take_body(const char* data, std::size_t size)
    {
        long limit = length_announced ? announced_length : unannounced_length;
        std::size_t room = static_cast<std::size_t>(limit) - received.size();
        if (size > room) {
            received.append(data, room);
            body_full = true;
            return 0; // ends the transfer: nothing more is kept
        }
        received.append(data, size);
        return size;
    }

    std::size_t take_header(const char* data, std::size_t size)
    {
        std::string line(data, size);
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new status line (after an interim reply): its headers start afresh.
            length_announced = false;
            length_refused = false;
            return size;
        }
        static constexpr char name[] = "content-length:";
        constexpr std::size_t name_length = sizeof name - 1;
        if (line.size() >= name_length && strncasecmp(line.c_str(), name, name_length) == 0) {
            length_announced = true;
            if (!parse_length(line.substr(name_length), &announced_length)) {
                length_refused = true;
                return 0; // refused without reading the body
            }
        }
        return size;
    }
};

namespace {

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* context)
{
    return static_cast<f_webrequest_transfer*>(context)->take_body(data, size * count);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* context)
{
    return static_cast<f_webrequest_transfer*>(context)->take_header(data, size * count);
}

bool abandoned(f_webrequest_transfer& t)
{
    std::lock_guard<std::mutex> guard(t.lock);
    return t.abandoned;
}

// The worker: runs the transfer until it ends or the client lets go, then posts the notice
// unless the client has let go. The notice is posted under the lock, so once a client has
// abandoned a request no notice of it can follow.
void* run_transfer(void* argument)
{
    auto* held = static_cast<std::shared_ptr<f_webrequest_transfer>*>(argument);
    std::shared_ptr<f_webrequest_transfer> t = std::move(*held);
    delete held;

    CURLM* multi = t->multi;
    curl_multi_add_handle(multi, t->easy);
    int running = 1;
    while (running > 0 && !abandoned(*t)) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, worker_poll_ms, nullptr);
    }
    CURLcode outcome = CURLE_COULDNT_CONNECT;
    int left;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            outcome = message->data.result;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, t->easy);

    {
        std::lock_guard<std::mutex> guard(t->lock);
        t->multi = nullptr;
        curl_multi_cleanup(multi);
        t->outcome = outcome;
        t->status = status;
        t->finished = true;
        if (!t->abandoned)
            t->display->post_app(t->completion_code);
    }
    t.reset();
    workers.fetch_sub(1);
    return nullptr;
}

} // namespace

f_webrequest_platform::f_webrequest_platform(f_display_platform* display, int completion_code)
    : display_(display), completion_code_(completion_code)
{
    if (!library_ready) {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            fatal_error(display, 1);
        library_ready = true;
    }
}

f_webrequest_platform::~f_webrequest_platform()
{
    disconnect();
}

void f_webrequest_platform::set_timeouts(long connect_ms, long total_ms)
{
    connect_timeout_ms = connect_ms;
    total_timeout_ms = total_ms;
}

int f_webrequest_platform::running_workers()
{
    return workers.load();
}

int f_webrequest_platform::connect(const char* host)
{
    if (!library_ready)
        return webrequest_network_failure;
    if (connected_)
        return webrequest_wrong_state;
    if (host == nullptr || host[0] == '\0')
        return webrequest_network_failure;
    std::string name(host);
    int port = default_port;
    // "name:port", "[v6 address]:port"; a bare v6 address has more than one colon.
    std::size_t colon = name.rfind(':');
    std::size_t bracket = name.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos ? name.find(':') == colon : colon > bracket)) {
        std::string digits = name.substr(colon + 1);
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || errno != 0 || value < 1 || value > highest_port)
            return webrequest_network_failure;
        port = static_cast<int>(value);
        name.resize(colon);
    }
    if (name.empty() || name.find_first_of("/?#@ \t\r\n") != std::string::npos)
        return webrequest_network_failure;
    if (name.find(':') != std::string::npos && name.front() != '[')
        name = "[" + name + "]";
    host_ = name;
    port_ = port;
    connected_ = true;
    return webrequest_ok;
}

int f_webrequest_platform::send_request(int verb, const char* path, const char* body)
{
    if (!connected_)
        return webrequest_wrong_state;
    if (request_)
        return webrequest_busy;
    const char* verb_name = verb_text(verb);
    if (verb_name == nullptr)
        return webrequest_unknown_verb;
    F_ASSERT(path != nullptr);

    auto t = std::make_shared<f_webrequest_transfer>();
    t->display = display_;
    t->completion_code = completion_code_;
    t->url = "http://" + host_ + ":" + std::to_string(port_) + (path[0] == '/' ? "" : "/") + path;
    t->body = body != nullptr ? body : "";
    t->easy = curl_easy_init();
    t->multi = curl_multi_init();
    if (t->easy == nullptr || t->multi == nullptr) {
        if (t->multi != nullptr)
            curl_multi_cleanup(t->multi);
        return webrequest_network_failure;
    }

    // Only the headers this client means: the form type when a body is sent, and none of
    // the library's own defaults for a post without one.
    const char* header_lines[] = {
        "Accept: text/html",
        "Cache-Control: no-cache",
        "Pragma: no-cache",
        "Expect:",
        body != nullptr ? "Content-Type: application/x-www-form-urlencoded" : "Content-Type:",
    };
    for (const char* line : header_lines) {
        curl_slist* grown = curl_slist_append(t->headers, line);
        if (grown == nullptr) {
            curl_multi_cleanup(t->multi);
            return webrequest_network_failure;
        }
        t->headers = grown;
    }

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_USERAGENT, message_text(message_agent_name));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms.load());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, total_timeout_ms.load());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    if (verb == verb_head) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (verb == verb_post || verb == verb_put || body != nullptr) {
        // The body is sent as given (an empty one when there is none), under the verb's name.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
        if (verb != verb_post)
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verb_name);
    }

    auto* handed = new (std::nothrow) std::shared_ptr<f_webrequest_transfer>(t);
    if (handed == nullptr) {
        curl_multi_cleanup(t->multi);
        return webrequest_network_failure;
    }
    CURLM* multi = t->multi;
    workers.fetch_add(1);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t worker;
    int started = pthread_create(&worker, &attributes, run_transfer, handed);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        workers.fetch_sub(1);
        delete handed;
        curl_multi_cleanup(multi);
        return webrequest_network_failure;
    }
    request_ = std::move(t);
    return webrequest_ok;
}

int f_webrequest_platform::read_response(char** body, int* length)
{
    if (!connected_ || !request_)
        return webrequest_wrong_state;
    std::shared_ptr<f_webrequest_transfer> t = std::move(request_);
    std::lock_guard<std::mutex> guard(t->lock);
    if (!t->finished) {
        // Read before the notice: the answer is not there; the request is dropped.
        t->abandoned = true;
        if (t->multi != nullptr)
            curl_multi_wakeup(t->multi);
        return webrequest_network_failure;
    }
    if (t->status <= 0)
        return webrequest_network_failure;
    if (t->status >= status_first_error)
        return status_result(t->status);
    if (t->length_refused)
        return webrequest_network_failure;
    if (t->outcome != CURLE_OK && !(t->outcome == CURLE_WRITE_ERROR && t->body_full))
        return webrequest_network_failure;
    long announced = t->length_announced ? t->announced_length : unannounced_length;
    char* buffer = new (std::nothrow) char[static_cast<std::size_t>(announced) + 1];
    if (buffer == nullptr)
        return webrequest_network_failure;
    std::memcpy(buffer, t->received.data(), t->received.size());
    buffer[t->received.size()] = '\0';
    *body = buffer;
    *length = static_cast<int>(announced);
    return webrequest_ok;
}

bool f_webrequest_platform::finished() const
{
    if (!request_)
        return false;
    std::lock_guard<std::mutex> guard(request_->lock);
    return request_->finished;
}

void f_webrequest_platform::abandon_request()
{
    if (!request_)
        return;
    {
        std::lock_guard<std::mutex> guard(request_->lock);
        request_->abandoned = true;
        if (request_->multi != nullptr)
            curl_multi_wakeup(request_->multi);
    }
    request_.reset();
}

int f_webrequest_platform::disconnect()
{
    if (!connected_)
        return webrequest_wrong_state;
    abandon_request();
    connected_ = false;
    host_.clear();
    return webrequest_ok;
}
