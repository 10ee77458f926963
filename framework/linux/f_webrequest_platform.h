#pragma once

#include <memory>
#include <string>

#include "f_object.h"

class f_display_platform;
struct f_webrequest_transfer;

// Result codes of the HTTP client.
enum f_webrequest_result : int {
    webrequest_ok = 0,
    webrequest_unknown_verb = 1,
    webrequest_wrong_state = 2,
    webrequest_busy = 3,
    webrequest_network_failure = 4,
    webrequest_bad_request = 5,
    webrequest_unauthorised = 6,
    webrequest_forbidden = 7,
    webrequest_not_found = 8,
    webrequest_method_not_allowed = 9,
    webrequest_request_timeout = 10,
    webrequest_server_error = 11,
    webrequest_unavailable = 12,
    webrequest_version_not_supported = 13,
};

// Verb codes of send_request.
enum f_webrequest_verb : int {
    verb_head = 1,
    verb_get = 2,
    verb_post = 3,
    verb_put = 4,
};

// A small asynchronous HTTP/1.1 client: one request at a time runs on a worker thread of
// its own, and its end comes back to the game thread as an application notice posted to
// the display. Everything but the worker runs on the game thread.
class f_webrequest_platform : public f_object {
public:
    // Stores both; the first client of the process sets up the transfer library.
    f_webrequest_platform(f_display_platform* display, int completion_code);
    ~f_webrequest_platform() override;
    f_webrequest_platform(const f_webrequest_platform&) = delete;
    f_webrequest_platform& operator=(const f_webrequest_platform&) = delete;

    // Host name, optionally followed by ":port" (port 80 otherwise).
    int connect(const char* host);
    // Starts the request; body is a zero-terminated form text or null. On 0 the completion
    // notice follows once the request has ended, whatever its outcome.
    int send_request(int verb, const char* path, const char* body);
    // Status and body of the ended request. On 0, body holds a zero-terminated buffer that
    // the caller frees with delete[], and length the announced length (32768 when the
    // reply announced none). Whatever the result, the request is over afterwards.
    int read_response(char** body, int* length);
    // The request under way has ended and its notice is posted (false without a request).
    bool finished() const;
    // Forgets the connection; a request still running is abandoned: its worker never
    // touches this client again and posts no notice.
    int disconnect();

    // Connect and total time-outs of every request started afterwards (tests shorten them).
    static void set_timeouts(long connect_ms, long total_ms);
    // Workers still running, abandoned ones included.
    static int running_workers();

private:
    // Ends the request under way: an abandoned worker stops at its next wake-up.
    void abandon_request();

    f_display_platform* display_;
    bool connected_ = false;
    std::string host_;
    int port_ = 0;
    std::shared_ptr<f_webrequest_transfer> request_;
    int completion_code_;
};
