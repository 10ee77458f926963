/*
 * Serves the score site with cpp-httplib. The constructor routes the game's form post to
 * post_score and the leaderboard paths to leaderboard, and registers an error handler and a logger
 * that run on responses. post_score checks the flood limit, then the sheet parser, then the store.
 * leaderboard validates its query, reads one board or the whole overview from the store and
 * renders it with the leaderboard_page functions. bind must succeed before run, and stop can end
 * run from another thread.
 */
#include "score_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "leaderboard_page.h"
#include "score_sheet.h"

namespace {

// Worker threads; a keep-alive connection holds one while it is open.
constexpr std::size_t worker_threads = 32;
// Requests larger than this are refused before they are read; the form itself is
// checked against the game's own limit.
constexpr std::size_t largest_request_body = 8192;
constexpr int overview_rows = 10;
constexpr int board_rows = 25;
constexpr long long highest_page = 1000000;
constexpr int status_ok = 200;
constexpr int status_bad_request = 400;
constexpr int status_not_found = 404;
constexpr int status_too_many = 429;
constexpr int status_unavailable = 503;

// Replies of the form post: stored, the store failed, the request is not a valid sheet.
constexpr char reply_stored[] = "!0";
constexpr char reply_store_failed[] = "!2";
constexpr char reply_invalid[] = "!3";
constexpr char text_type[] = "text/plain; charset=utf-8";
constexpr char html_type[] = "text/html; charset=utf-8";
constexpr char json_type[] = "application/json";

long long now_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A query number within [low, high]; absent gives fallback, anything else false.
bool query_number(const httplib::Request& request, const char* name, long long low, long long high,
                  long long fallback, long long* value)
{
    // An absent parameter is valid and takes the fallback, so 0 can mark a course or mode as not
    // given.
    if (!request.has_param(name)) {
        *value = fallback;
        return true;
    }
    std::string text = request.get_param_value(name);
    // Nine digits at most fit a long long with room to spare; signs, spaces and empty values are
    // refused. Example: page=0 fails the low bound of 1.
    if (text.empty() || text.size() > 9)
        return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

} // namespace

score_server::score_server(score_store* store, int posts_per_minute)
    : store_(store), flood_(posts_per_minute), http_(std::make_unique<httplib::Server>())
{
    // Each server gets its own pool of worker_threads threads for handling connections.
    http_->new_task_queue = [] { return new httplib::ThreadPool(worker_threads); };
    http_->set_payload_max_length(largest_request_body);
    // Replies go out at once instead of waiting for the client's acknowledgement.
    http_->set_tcp_nodelay(true);
    http_->Post("/brindlemoor_score.php",
                [this](const httplib::Request& q, httplib::Response& r) { post_score(q, r); });
    http_->Get("/brindlemoor", [this](const httplib::Request& q, httplib::Response& r) { leaderboard(q, r, false); });
    http_->Get("/brindlemoor.json",
               [this](const httplib::Request& q, httplib::Response& r) { leaderboard(q, r, true); });
    http_->Get("/", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/brindlemoor"); });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& r) {
        // Only bodies left empty get the stock text, so the leaderboard's own 400 and 503 pages
        // are kept.
        if (r.body.empty())
            r.set_content(r.status == status_not_found ? "Not found.\n" : "Refused.\n", text_type);
    });
    http_->set_logger([this](const httplib::Request& q, const httplib::Response& r) { log(q, r); });
}

score_server::~score_server() = default;

bool score_server::bind(const std::string& address, int port)
{
    // With port 0 the real port is read back from the bound socket; a non-positive result means
    // failure.
    if (port == 0) {
        port_ = http_->bind_to_any_port(address);
        return port_ > 0;
    }
    port_ = port;
    return http_->bind_to_port(address, port);
}

bool score_server::run()
{
    return http_->listen_after_bind();
}

void score_server::stop()
{
    http_->stop();
}

void score_server::post_score(const httplib::Request& request, httplib::Response& response)
{
    // The limit is checked before parsing, so a refused client costs no parsing or store work; the
    // body carries the same reply_store_failed code as a failed write.
    if (!flood_.allow(request.remote_addr)) {
        response.status = status_too_many;
        response.set_header("Retry-After", "60");
        response.set_content(reply_store_failed, text_type);
        return;
    }
    score_sheet sheet;
    // An unparsable sheet is still answered with the default status; the outcome is in the body.
    if (!parse_score_form(request.body, &sheet)) {
        response.set_content(reply_invalid, text_type);
        return;
    }
    // The sheet is added with now_seconds as its time.
    response.set_content(store_->add(sheet, now_seconds()) ? reply_stored : reply_store_failed, text_type);
}

void score_server::leaderboard(const httplib::Request& request, httplib::Response& response, bool json)
{
    long long course = 0;
    long long mode = 0;
    long long page = 0;
    // Any of the three parameters selects a single board, so page alone, without course and mode,
    // is refused below.
    bool one_board = request.has_param("course") || request.has_param("mode") || request.has_param("page");
    if (!query_number(request, "course", 1, course_count, 0, &course) ||
        !query_number(request, "mode", 1, mode_count, 0, &mode) ||
        !query_number(request, "page", 1, highest_page, 1, &page) || (one_board && (course == 0 || mode == 0))) {
        response.status = status_bad_request;
        if (json)
            response.set_content("{\"error\":\"course (1 or 2), mode (1 to 3) and page (from 1) select a board\"}\n",
                                 json_type);
        else
            response.set_content(message_html("No such board", "Choose a course (1 or 2), a range (1 to 3) and a "
                                                                "page from the list of all boards."),
                                 html_type);
        return;
    }

    std::vector<board_view> boards;
    auto read = [&](int c, int m, int p, int rows) {
        board_view b;
        b.course = c;
        b.mode = m;
        b.page = p;
        b.per_page = rows;
        // Offset of the slice: page 2 with 25 rows skips (2 - 1) * 25 = 25 scores.
        bool ok = store_->board(c, m, static_cast<long long>(p - 1) * rows, rows, &b.scores);
        boards.push_back(std::move(b));
        return ok;
    };
    bool ok = true;
    if (one_board) {
        ok = read(static_cast<int>(course), static_cast<int>(mode), static_cast<int>(page), board_rows);
    } else {
        // Range by range, the two courses side by side.
        for (int m = mode_all_holes; m >= mode_front_nine && ok; --m)
            for (int c = 1; c <= course_count && ok; ++c)
                ok = read(c, m, 1, overview_rows);
    }
    // One failed read fails the whole reply; no partial page is rendered.
    if (!ok) {
        response.status = status_unavailable;
        if (json)
            response.set_content("{\"error\":\"the scores cannot be read now\"}\n", json_type);
        else
            response.set_content(message_html("Scores unavailable", "The scores cannot be read now. Please try again soon."),
                                 html_type);
        return;
    }
    // no-cache makes clients revalidate each time, so new scores show at once.
    response.set_header("Cache-Control", "no-cache");
    if (json)
        response.set_content(one_board ? board_json(boards.front()) + "\n" : overview_json(boards), json_type);
    else
        response.set_content(one_board ? board_html(boards.front()) : overview_html(boards), html_type);
}

void score_server::log(const httplib::Request& request, const httplib::Response& response)
{
    // Time, client address, request line without its query, status, body size; for the
    // form post also the reply, never the sheet's content.
    std::time_t t = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &parts);
    // Only the game's form post logs its reply code, which is the first two bytes of the body,
    // such as "!0".
    bool form = request.method == "POST" && request.path == "/brindlemoor_score.php";
    // Long paths are cut to 200 bytes and control bytes are replaced, so a request cannot stretch
    // or split the log line.
    std::string path = request.path.size() > 200 ? request.path.substr(0, 200) + "..." : request.path;
    for (char& c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    std::string line = std::string(when) + " " + request.remote_addr + " " + request.method.substr(0, 16) + " " +
                       path + " " + std::to_string(response.status) + " " + std::to_string(response.body.size()) +
                       (form ? " " + response.body.substr(0, 2) : "") + "\n";
    std::fputs(line.c_str(), stderr);
}
