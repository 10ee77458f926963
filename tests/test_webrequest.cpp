// The HTTP client against a server of the test's own on 127.0.0.1 that records the request
// as it arrived and answers with fixed bytes.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f_display.h"
#include "f_event.h"
#include "f_process_platform.h"
#include "f_webrequest.h"
#include "scripted_http_server.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Data of the app event the client posts when its request ends; every client here is built with
// it, and wait_for_notice accepts only this value.
constexpr int completion_code = 6;

// Data of each event_app event that record sees; filled while handle_pending_messages dispatches
// and emptied by take_notices.
std::vector<int> notices;

// Event sink for the whole fixture: keeps only app events and returns true for every event.
bool record(const f_event& event)
{
    if (event.type == event_app)
        notices.push_back(event.data);
    return true;
}

class webrequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Requests to 127.0.0.1 go straight to the test's server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        // Short time-outs keep a silent server's failure well inside the five seconds TearDown
        // waits for workers; TearDown puts back 10000 and 30000.
        f_webrequest_platform::set_timeouts(2000, 4000);
        display = new f_display("web request test", 16, 16);
        set_event_sink(&record);
        // Drains whatever creating the display queued, so each test starts with no notices.
        take_notices();
        notices.clear();
    }

    void TearDown() override
    {
        // Every worker, abandoned ones too, ends soon and posts nothing more.
        for (auto end = steady::now() + 5s; f_webrequest_platform::running_workers() > 0 && steady::now() < end;)
            std::this_thread::sleep_for(5ms);
        // Every request must have ended its worker within five seconds, including one whose client
        // was deleted or disconnected, and no notice may be left behind.
        EXPECT_EQ(f_webrequest_platform::running_workers(), 0);
        EXPECT_TRUE(take_notices().empty());
        set_event_sink(nullptr);
        delete display;
        f_webrequest_platform::set_timeouts(10000, 30000);
    }

    // Dispatches the queued messages so their app events pass through record, then swaps the
    // collected list out, leaving notices empty for the next call; the exit code written by
    // handle_pending_messages is not used.
    static std::vector<int> take_notices()
    {
        int code;
        handle_pending_messages(&code);
        std::vector<int> taken;
        taken.swap(notices);
        return taken;
    }

    // Waits for the client's completion notice, as the game's loop would.
    static bool wait_for_notice(std::chrono::milliseconds limit = 5s)
    {
        // Polls every 2 ms until the limit; the first non-empty batch decides, and it counts only
        // if it is exactly one notice with completion_code, so a duplicate or stray notice fails.
        for (auto end = steady::now() + limit; steady::now() < end; std::this_thread::sleep_for(2ms)) {
            auto taken = take_notices();
            if (!taken.empty())
                return taken == std::vector<int>{completion_code};
        }
        return false;
    }

    // Defaults of -1 show when read_response leaves the result or length untouched.
    struct reply {
        int result = -1;
        std::string body;
        int length = -1;
    };

    // One request to server, waited for and read back.
    reply exchange(scripted_server& server, int verb = verb_post, const char* path = "/score",
                   const char* body = "a=1")
    {
        // A fresh client per exchange: connect, send, wait for the notice, read, then confirm that
        // the read ended the request and that disconnect still succeeds.
        f_webrequest client(display, completion_code);
        EXPECT_EQ(client.connect(server.host().c_str()), webrequest_ok);
        EXPECT_EQ(client.send_request(verb, path, body), webrequest_ok);
        EXPECT_TRUE(wait_for_notice());
        reply r;
        char* text = nullptr;
        // The client hands out text allocated with new[] or leaves it null, so the copy is taken
        // and the buffer freed here.
        r.result = client.read_response(&text, &r.length);
        if (text != nullptr) {
            r.body = text;
            delete[] text;
        }
        // The request has ended, whatever its result.
        char* again = nullptr;
        int length;
        EXPECT_EQ(client.read_response(&again, &length), webrequest_wrong_state);
        EXPECT_EQ(client.disconnect(), webrequest_ok);
        return r;
    }

    f_display* display = nullptr;
};

// Compared byte for byte: header order, a Host naming the server's address, the body passed
// through unchanged and Content-Length 21, the length of player=A%26B+X&mode=2 (7 + 7 + 7
// characters).
TEST_F(webrequest, the_request_on_the_wire_is_exactly_the_form_post)
{
    scripted_server server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!0", ending::answer_and_close);
    reply r = exchange(server, verb_post, "/brindlemoor_score.php", "player=A%26B+X&mode=2");
    EXPECT_EQ(r.result, webrequest_ok);
    EXPECT_EQ(r.body, "!0");
    EXPECT_EQ(r.length, 2);
    EXPECT_EQ(server.request(), "POST /brindlemoor_score.php HTTP/1.1\r\n"
                                "Host: " + server.host() + "\r\n"
                                "User-Agent: Brindlemoor\r\n"
                                "Accept: text/html\r\n"
                                "Cache-Control: no-cache\r\n"
                                "Pragma: no-cache\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 21\r\n"
                                "\r\n"
                                "player=A%26B+X&mode=2");
}

TEST_F(webrequest, without_a_body_no_content_type_is_sent)
{
    // A null length means the request must carry no Content-Length header at all.
    struct {
        int verb;
        const char* start;
        const char* length;
    } cases[] = {
        {verb_get, "GET /board HTTP/1.1\r\n", nullptr},
        {verb_head, "HEAD /board HTTP/1.1\r\n", nullptr},
        {verb_post, "POST /board HTTP/1.1\r\n", "Content-Length: 0\r\n"},
        {verb_put, "PUT /board HTTP/1.1\r\n", "Content-Length: 0\r\n"},
    };
    // GET and HEAD without a body send neither Content-Length nor Content-Type; POST and PUT
    // without one still send Content-Length: 0 but no Content-Type.
    for (auto& c : cases) {
        scripted_server server("HTTP/1.1 204 No Content\r\n\r\n", ending::answer_and_close);
        reply r = exchange(server, c.verb, "/board", nullptr);
        EXPECT_EQ(r.result, webrequest_ok) << c.start;
        std::string request = server.request();
        // rfind from position 0 tests that the request begins with the expected request line.
        EXPECT_EQ(request.rfind(c.start, 0), 0u) << request;
        EXPECT_EQ(request.find("Content-Type"), std::string::npos) << request;
        EXPECT_EQ(request.find("Content-Length") != std::string::npos, c.length != nullptr) << request;
        if (c.length != nullptr) {
            EXPECT_NE(request.find(c.length), std::string::npos) << request;
        }
        // The header block ends the request; nothing follows the blank line.
        EXPECT_EQ(request.substr(request.size() - 4), "\r\n\r\n") << request;
    }
}

TEST_F(webrequest, replies_give_their_result_body_and_announced_length)
{
    // Larger than 32768, the most the cases expect to be kept when a reply announces no length.
    std::string big(40000, 'x');
    // Each case gives the reply bytes and how the server ends, then the result, body and length
    // read_response must give. Without Content-Length the body runs to the connection's end, at
    // most 32768 bytes, and the length reads 32768 even for 3 or 0 bytes; with one, the body is
    // cut to it even while the server holds the connection open. 404, 400, 500 and 503 map to
    // their own codes, any other status or broken reply to network_failure, always with no body
    // and length -1.
    struct {
        const char* what;
        std::string reply;
        ending how;
        int result;
        std::string body;
        int length;
    } cases[] = {
        {"12 bytes, length 12", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nhello world!", ending::answer_and_close,
         webrequest_ok, "hello world!", 12},
        {"more than announced", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello world!", ending::answer_and_hold,
         webrequest_ok, "hello", 5},
        {"204, empty", "HTTP/1.1 204 No Content\r\n\r\n", ending::answer_and_close, webrequest_ok, "", 32768},
        {"no length, 40000 bytes", "HTTP/1.1 200 OK\r\n\r\n" + big, ending::answer_and_close, webrequest_ok,
         big.substr(0, 32768), 32768},
        {"no length, 3 bytes", "HTTP/1.1 200 OK\r\n\r\n!2x", ending::answer_and_close, webrequest_ok, "!2x", 32768},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", ending::answer_and_close,
         webrequest_not_found, "", -1},
        {"400", "HTTP/1.1 400 Bad\r\nContent-Length: 0\r\n\r\n", ending::answer_and_close, webrequest_bad_request, "", -1},
        {"500", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", ending::answer_and_close, webrequest_server_error, "",
         -1},
        {"503", "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n", ending::answer_and_close, webrequest_unavailable, "",
         -1},
        {"418, not listed", "HTTP/1.1 418 Teapot\r\nContent-Length: 0\r\n\r\n", ending::answer_and_close,
         webrequest_network_failure, "", -1},
        {"closes before the announced end", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly twelve!",
         ending::answer_and_close, webrequest_network_failure, "", -1},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", ending::answer_and_close,
         webrequest_network_failure, "", -1},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", ending::answer_and_hold,
         webrequest_network_failure, "", -1},
        {"not HTTP", "hello there\r\n\r\n", ending::answer_and_close, webrequest_network_failure, "", -1},
        {"closes without a word", "", ending::close_at_once, webrequest_network_failure, "", -1},
    };
    // A new server for each case, so one case's ending cannot affect the next.
    for (auto& c : cases) {
        scripted_server server(c.reply, c.how);
        reply r = exchange(server);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.body, c.body) << c.what;
        EXPECT_EQ(r.length, c.length) << c.what;
    }
}

TEST_F(webrequest, a_silent_server_ends_in_a_failure_after_the_timeout_without_blocking_the_caller)
{
    // Both time-outs at 300 ms, so the silent server's failure arrives within the test.
    constexpr auto timeout = 300ms;
    f_webrequest_platform::set_timeouts(timeout.count(), timeout.count());
    scripted_server server("", ending::hold_silent);
    f_webrequest client(display, completion_code);
    ASSERT_EQ(client.connect(server.host().c_str()), webrequest_ok);
    auto start = steady::now();
    ASSERT_EQ(client.send_request(verb_post, "/score", "a=1"), webrequest_ok);
    // send_request returns before the time-out could pass, so the wait happens in a worker, not in
    // the caller.
    EXPECT_LT(steady::now() - start, timeout);
    // No notice yet, although the server already holds the request.
    EXPECT_TRUE(take_notices().empty());
    EXPECT_FALSE(server.request().empty());
    ASSERT_TRUE(wait_for_notice());
    // The notice comes no earlier than the time-out, and the read then reports a network failure
    // with no body.
    EXPECT_GE(steady::now() - start, timeout);
    char* body = nullptr;
    int length = 0;
    EXPECT_EQ(client.read_response(&body, &length), webrequest_network_failure);
    EXPECT_EQ(body, nullptr);
}

TEST_F(webrequest, a_refused_connection_is_a_network_failure)
{
    int port;
    {
        scripted_server closed("", ending::close_at_once);
        port = closed.port();
    }
    f_webrequest client(display, completion_code);
    // connect accepts the address; the refusal only shows as a network failure once the request's
    // notice arrives.
    ASSERT_EQ(client.connect(("127.0.0.1:" + std::to_string(port)).c_str()), webrequest_ok);
    ASSERT_EQ(client.send_request(verb_get, "/", nullptr), webrequest_ok);
    ASSERT_TRUE(wait_for_notice());
    char* body = nullptr;
    int length = 0;
    EXPECT_EQ(client.read_response(&body, &length), webrequest_network_failure);
}

TEST_F(webrequest, a_client_let_go_while_its_request_runs_hears_nothing_more)
{
    // A server that never answers keeps the first client's request running.
    scripted_server server("", ending::hold_silent);
    // Deleted while the server holds the request.
    auto* client = new f_webrequest(display, completion_code);
    ASSERT_EQ(client->connect(server.host().c_str()), webrequest_ok);
    ASSERT_EQ(client->send_request(verb_post, "/score", "a=1"), webrequest_ok);
    ASSERT_FALSE(server.request().empty());
    // Deleted while its request runs; TearDown checks that no notice arrives for it later.
    delete client;

    // Disconnected while it runs, then used again for a request that is answered.
    scripted_server answering("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!0", ending::answer_and_close);
    f_webrequest reused(display, completion_code);
    ASSERT_EQ(reused.connect(server.host().c_str()), webrequest_ok);
    ASSERT_EQ(reused.send_request(verb_post, "/score", "a=1"), webrequest_ok);
    // Disconnect is allowed while the request still runs, and the client can connect again at
    // once.
    EXPECT_EQ(reused.disconnect(), webrequest_ok);
    ASSERT_EQ(reused.connect(answering.host().c_str()), webrequest_ok);
    ASSERT_EQ(reused.send_request(verb_post, "/score", "a=1"), webrequest_ok);
    // wait_for_notice succeeds only on exactly one notice, so the abandoned requests posted none.
    ASSERT_TRUE(wait_for_notice());
    char* body = nullptr;
    int length = 0;
    ASSERT_EQ(reused.read_response(&body, &length), webrequest_ok);
    EXPECT_STREQ(body, "!0");
    delete[] body;

    // The abandoned workers stop at once, not at the time-out.
    for (auto end = steady::now() + 1500ms; f_webrequest_platform::running_workers() > 0 && steady::now() < end;)
        std::this_thread::sleep_for(5ms);
    // 1500 ms is below the 2000 ms and 4000 ms time-outs of SetUp, so only workers that ended when
    // their clients let go can pass.
    EXPECT_EQ(f_webrequest_platform::running_workers(), 0);
}

TEST_F(webrequest, calls_out_of_order_are_refused_with_their_codes)
{
    scripted_server server("", ending::hold_silent);
    f_webrequest client(display, completion_code);
    char* body = nullptr;
    int length = 0;
    // Before connect, sending, reading and disconnecting are all refused as wrong_state.
    EXPECT_EQ(client.send_request(verb_get, "/", nullptr), webrequest_wrong_state);
    EXPECT_EQ(client.read_response(&body, &length), webrequest_wrong_state);
    EXPECT_EQ(client.disconnect(), webrequest_wrong_state);
    // Each bad address (empty, port 0, a port above 65535, a non-numeric port, a space, a path)
    // fails and leaves the client unconnected, as the next connect succeeds.
    for (const char* bad : {"", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:x", "a b", "host/path"})
        EXPECT_EQ(client.connect(bad), webrequest_network_failure) << bad;
    ASSERT_EQ(client.connect(server.host().c_str()), webrequest_ok);
    // A second connect while connected is refused, and so is a read before any request.
    EXPECT_EQ(client.connect(server.host().c_str()), webrequest_wrong_state);
    EXPECT_EQ(client.read_response(&body, &length), webrequest_wrong_state);
    // Verb numbers 0 and 5 lie outside the known verbs and are refused without a request being
    // sent.
    EXPECT_EQ(client.send_request(5, "/", nullptr), webrequest_unknown_verb);
    EXPECT_EQ(client.send_request(0, "/", nullptr), webrequest_unknown_verb);
    ASSERT_EQ(client.send_request(verb_get, "/", nullptr), webrequest_ok);
    // The silent server keeps the first request running, so a second one is refused as busy.
    EXPECT_EQ(client.send_request(verb_get, "/", nullptr), webrequest_busy);
}

} // namespace
