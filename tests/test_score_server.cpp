// The score server as a separate program, driven over HTTP on 127.0.0.1: on SQLite, and on
// PostgreSQL with a throw-away cluster that this test starts on a private socket folder.

#include <fcntl.h>
#include <glob.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "score_server_process.h"
#include "score_store.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The game's form for a sheet with the given strokes on every played hole.
std::string form(const std::string& encoded_player, int mode, int course, int strokes_per_hole)
{
    // Mode 1 plays holes 1 to 9, mode 2 holes 10 to 18 and mode 3 all 18; unplayed holes are sent
    // as 0. For mode 1 with 3 strokes, hole1 to hole9 are 3 and hole10 to hole18 are 0. The player
    // goes in already encoded.
    std::string body = "player=" + encoded_player + "&mode=" + std::to_string(mode) + "&course=" + std::to_string(course);
    for (int hole = 1; hole <= 18; ++hole) {
        bool played = mode == 3 || (mode == 1 ? hole <= 9 : hole >= 10);
        body += "&hole" + std::to_string(hole) + "=" + std::to_string(played ? strokes_per_hole : 0);
    }
    return body;
}

// Runs a shell command line; its exit status.
int shell(const std::string& command)
{
    // std::system's raw status is decoded with WIFEXITED; a command ended by a signal gives -1.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A throw-away PostgreSQL cluster on a private socket folder, started at its first use and
// stopped at the end of the test program. PostgreSQL refuses to run as root: then its
// programs run as the postgres user (or nobody).
class postgres_cluster : public ::testing::Environment {
public:
    // Set during static initialisation from AddGlobalTestEnvironment, which takes the object;
    // Google Test calls TearDown once after all tests.
    static postgres_cluster* instance;

    // The connection string of a new, empty database; empty with a reason when PostgreSQL
    // cannot run here (skip) or when the cluster or the database failed (a failure).
    std::string new_database(std::string* reason, bool* cannot_run)
    {
        // The lock makes the lazy start run once; after a failed start every later call returns
        // the same reason and cannot_run flag.
        std::lock_guard<std::mutex> guard(lock_);
        if (!tried_) {
            tried_ = true;
            start();
        }
        if (!running_) {
            *reason = why_not_;
            *cannot_run = cannot_run_;
            return {};
        }
        // Each call makes a fresh database, scores_1, scores_2 and so on, through a connection to
        // the cluster's postgres database.
        std::string name = "scores_" + std::to_string(++databases_);
        PGconn* c = PQconnectdb(url("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The connection's message becomes the reason, and with cannot_run left false SetUp
        // reports it as a failure, not a skip.
        if (!made)
            *reason = PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return made ? url(name) : std::string();
    }

    void TearDown() override
    {
        // -m fast -w stops without waiting for clients and returns once the server is down, before
        // the folder is removed.
        if (running_)
            shell(as_owner() + bin_ + "/pg_ctl -D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1");
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

private:
    std::string url(const std::string& database) const
    {
        // The host is the socket folder, so the connection goes over a Unix socket; scores is the
        // user that initdb creates with -U.
        return "postgresql:///" + database + "?host=" + dir_ + "&port=" + std::to_string(port) + "&user=scores";
    }

    // Runs from the cluster's own folder, which the owner can always enter.
    std::string as_owner() const
    {
        // With an owner set, the command runs through runuser as that user; otherwise as this
        // process's user.
        return "cd " + dir_ + " && " + (owner_.empty() ? std::string() : "runuser -u " + owner_ + " -- ");
    }

    void start()
    {
        glob_t found{};
        // glob sorts its matches, and when several installations match, the last path in that
        // order is used.
        if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
            globfree(&found);
            why_not_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): the PostgreSQL store "
                       "is not tested here";
            cannot_run_ = true;
            return;
        }
        bin_ = fs::path(found.gl_pathv[found.gl_pathc - 1]).parent_path();
        globfree(&found);
        // mkdtemp replaces the X's in place, so pattern then holds the new folder's name.
        char pattern[] = "/tmp/brindlemoor_pg_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            why_not_ = "no folder for the cluster";
            return;
        }
        dir_ = pattern;
        // As root, the first of postgres and nobody that exists gets the folder; if chown fails,
        // no owner remains and the store is reported as unable to run here.
        if (geteuid() == 0) {
            for (const char* user : {"postgres", "nobody"})
                if (passwd* p = getpwnam(user)) {
                    owner_ = user;
                    if (chown(dir_.c_str(), p->pw_uid, p->pw_gid) != 0)
                        owner_.clear();
                    break;
                }
            if (owner_.empty()) {
                why_not_ = "running as root without an unprivileged user to run PostgreSQL as";
                cannot_run_ = true;
                return;
            }
        }
        // The server's log is written by the cluster's owner; initdb's through this process.
        std::string log = dir_ + "/initdb.log";
        // initdb makes a cluster with trust authentication whose superuser is scores; pg_ctl then
        // starts it with its socket in the private folder and listen_addresses empty, so it takes
        // no TCP connections, and -w waits until it accepts connections.
        if (shell(as_owner() + bin_ + "/initdb -D " + dir_ + "/data -U scores --auth=trust --no-locale -E UTF8 " +
                  "--no-sync >" + log + " 2>&1") != 0 ||
            shell(as_owner() + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -o \"-k " + dir_ +
                  " -c listen_addresses='' -p " + std::to_string(port) + "\" start >/dev/null 2>&1") != 0) {
            // cannot_run_ stays false here, so SetUp fails the test instead of skipping it.
            why_not_ = "the throw-away PostgreSQL cluster did not start; see " + log + " and " + dir_ + "/server.log";
            dir_.clear(); // kept for a look
            return;
        }
        running_ = true;
    }

    // Only names the socket file inside the private folder.
    static constexpr int port = 5432;
    std::mutex lock_;
    // tried_ keeps start to a single run; running_ is set only after pg_ctl has started the
    // server.
    bool tried_ = false;
    bool running_ = false;
    bool cannot_run_ = false;
    int databases_ = 0;
    std::string why_not_;
    std::string bin_;
    std::string dir_;
    std::string owner_;
};

postgres_cluster* postgres_cluster::instance =
    static_cast<postgres_cluster*>(::testing::AddGlobalTestEnvironment(new postgres_cluster));

class score_server_test : public ::testing::TestWithParam<const char*> {
protected:
    // SQLite gets a new numbered file in scratch_dir for each test; PostgreSQL gets a new
    // database, skipping when it cannot run here and failing when it should have.
    void SetUp() override
    {
        if (std::string(GetParam()) == "sqlite") {
            static int files = 0;
            database = "sqlite:" + (scratch_dir() / ("scores_" + std::to_string(++files) + ".db")).string();
        } else {
            std::string reason;
            bool cannot_run = false;
            database = postgres_cluster::instance->new_database(&reason, &cannot_run);
            if (database.empty() && cannot_run)
                GTEST_SKIP() << reason;
            ASSERT_FALSE(database.empty()) << reason;
        }
    }

    // posts_per_minute is handed to the server process; port 0 means it did not come up, and its
    // log explains why.
    std::unique_ptr<server_process> start(int posts_per_minute = 0)
    {
        auto server = std::make_unique<server_process>(database, posts_per_minute);
        EXPECT_NE(server->port(), 0) << server->log();
        return server;
    }

    // A request without a reply gives status 0 and the body "(no reply)", so comparisons fail with
    // a readable value.
    static std::string post(httplib::Client& client, const std::string& body, int* status = nullptr)
    {
        auto r = client.Post("/brindlemoor_score.php", body, "application/x-www-form-urlencoded");
        if (status != nullptr)
            *status = r ? r->status : 0;
        return r ? r->body : "(no reply)";
    }

    static std::string get(httplib::Client& client, const std::string& path, int* status = nullptr)
    {
        auto r = client.Get(path);
        if (status != nullptr)
            *status = r ? r->status : 0;
        return r ? r->body : "(no reply)";
    }

    // Every sheet of a board, read straight from the store after the server has stopped.
    score_page stored(int course, int mode)
    {
        // EXPECT is used since a function returning a value cannot ASSERT; on failure an empty
        // page comes back.
        std::string error;
        auto store = score_store::open(database, &error);
        score_page page;
        EXPECT_TRUE(store && store->board(course, mode, 0, 1000000, &page)) << error;
        return page;
    }

    long long stored_count()
    {
        // Sums the counts of all six boards, courses 1 and 2 in modes 1 to 3.
        long long n = 0;
        for (int course = 1; course <= 2; ++course)
            for (int mode = 1; mode <= 3; ++mode)
                n += stored(course, mode).count;
        return n;
    }

    std::string database;
};

TEST_P(score_server_test, every_invalid_form_is_refused_and_nothing_is_stored)
{
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    std::string good = form("Ann", 3, 1, 3);
    // The good sheet is answered "!0"; every body below is answered "!3" and stores nothing.
    ASSERT_EQ(post(client, good), "!0");

    std::string long_name(21, 'a');
    std::string front_with_back = form("Ann", 1, 1, 3);
    // Each variant replaces one field of a valid form: "hole10=0" (8 characters) becomes
    // "hole10=2", a back-nine score on a front-nine sheet; zero_played turns hole 5 of an
    // all-holes sheet to 0.
    front_with_back.replace(front_with_back.find("hole10=0"), 8, "hole10=2");
    std::string back_with_front = form("Ann", 2, 2, 3);
    back_with_front.replace(back_with_front.find("hole1=0"), 7, "hole1=4");
    std::string zero_played = form("Ann", 3, 1, 3);
    zero_played.replace(zero_played.find("hole5=3"), 7, "hole5=0");
    // repeated adds a second mode, unknown an extra field, and missing cuts off hole18.
    std::string repeated = good + "&mode=3";
    std::string unknown = good + "&extra=1";
    std::string missing = good.substr(0, good.find("&hole18="));
    // Also refused: an empty or 21-character name, a tab, a bad or cut escape, a non-ASCII name,
    // mode 0 or 4, course 0 or 3, 100 or -1 strokes, a trailing &, reordered fields with two
    // players, mode written as 03 or +3, and 1100 bytes of padding.
    const std::string invalid[] = {
        "",
        "garbage",
        form("", 3, 1, 3),
        form(long_name, 3, 1, 3),
        form("tab%09name", 3, 1, 3),
        form("bad%zzescape", 3, 1, 3),
        form("cut%4", 3, 1, 3),
        form("caf%C3%A9", 3, 1, 3),
        form("Ann", 0, 1, 3),
        form("Ann", 4, 1, 3),
        form("Ann", 3, 0, 3),
        form("Ann", 3, 3, 3),
        form("Ann", 3, 1, 100),
        form("Ann", 3, 1, -1),
        front_with_back,
        back_with_front,
        zero_played,
        repeated,
        unknown,
        missing,
        good + "&",
        "mode=3&" + good.substr(0, good.find("&mode=")) + good.substr(good.find("&course=")) + "&player=Bob",
        std::string("player=Ann&mode=03") + good.substr(good.find("&course=")),
        std::string("player=Ann&mode=+3") + good.substr(good.find("&course=")),
        good + "&padding=" + std::string(1100, 'x'),
    };
    for (const std::string& body : invalid)
        EXPECT_EQ(post(client, body), "!3") << body;
    int status = 0;
    // A body 10000 bytes longer is refused at the HTTP level with 413 instead of a "!3" reply.
    post(client, good + std::string(10000, 'x'), &status);
    EXPECT_EQ(status, 413);
    EXPECT_EQ(server->stop(), 0);
    // Only the first good sheet was stored.
    EXPECT_EQ(stored_count(), 1);
}

TEST_P(score_server_test, names_are_stored_exactly_and_shown_as_text)
{
    // Each name as the game encodes it, as it must be stored, and as it must appear escaped in
    // HTML; nullptr skips the HTML check.
    struct {
        const char* encoded;
        std::string name;
        const char* in_html;
    } names[] = {
        {"x%27%29%3B+DROP+TABLE+s%3B--", "x'); DROP TABLE s;--", nullptr},
        {"%3Cscript%3Ealert%281%29", "<script>alert(1)", "&lt;script&gt;alert(1)"},
        {"%22%26amp%3B%27+%5C%25_", "\"&amp;' \\%_", "&quot;&amp;amp;&#39; \\%_"},
        {"A%26B+X", "A&B X", "A&amp;B X"},
    };
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    int strokes = 1;
    // strokes rises by one per name, so the nine-hole totals 9, 18, 27 and 36 put the stored board
    // in the same order as this array.
    for (auto& n : names)
        ASSERT_EQ(post(client, form(n.encoded, 1, 2, strokes++)), "!0") << n.name;
    std::string html = get(client, "/brindlemoor?course=2&mode=1");
    // No raw script tag may reach the page.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    for (auto& n : names) {
        if (n.in_html != nullptr) {
            EXPECT_NE(html.find(n.in_html), std::string::npos) << n.in_html;
        }
    }
    EXPECT_EQ(server->stop(), 0);
    score_page page = stored(2, 1);
    ASSERT_EQ(page.entries.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page.entries[i].player, names[i].name);
}

TEST_P(score_server_test, boards_are_ordered_by_total_and_paged)
{
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    // Thirty sheets on course A, all holes, in a scrambled order of totals; one elsewhere.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(post(client, form("p" + std::to_string(i), 3, 1, 1 + (i * 7) % 30)), "!0");
    ASSERT_EQ(post(client, form("other", 1, 2, 1)), "!0");

    auto totals = [](const std::string& json) {
        std::vector<int> found;
        static const std::regex total("\"total\":([0-9]+)");
        for (std::sregex_iterator it(json.begin(), json.end(), total), end; it != end; ++it)
            found.push_back(std::stoi((*it)[1]));
        return found;
    };
    std::vector<int> expected;
    for (int per_hole = 1; per_hole <= 30; ++per_hole)
        expected.push_back(per_hole * 18);

    std::string first = get(client, "/brindlemoor.json?course=1&mode=3&page=1");
    std::string second = get(client, "/brindlemoor.json?course=1&mode=3&page=2");
    EXPECT_EQ(totals(first), std::vector<int>(expected.begin(), expected.begin() + 25));
    EXPECT_EQ(totals(second), std::vector<int>(expected.begin() + 25, expected.end()));
    // 30 sheets at 25 per page make pages of 25 and 5; the second page's ranks start at 26, and
    // page 3 returns no totals rather than an error.
    EXPECT_NE(first.find("\"pages\":2,\"per_page\":25,\"count\":30"), std::string::npos) << first;
    EXPECT_NE(second.find("\"rank\":26,"), std::string::npos) << second;
    EXPECT_TRUE(totals(get(client, "/brindlemoor.json?course=1&mode=3&page=3")).empty());

    std::string overview = get(client, "/brindlemoor.json");
    std::vector<int> top = totals(overview);
    // The overview without a query returns eleven totals; the first ten are the best of course 1
    // in mode 3.
    ASSERT_EQ(top.size(), 11u);
    EXPECT_EQ(std::vector<int>(top.begin(), top.begin() + 10), std::vector<int>(expected.begin(), expected.begin() + 10));
    std::string page = get(client, "/brindlemoor");
    EXPECT_NE(page.find("All 30 scores"), std::string::npos);
    EXPECT_NE(page.find("/brindlemoor?course=1&amp;mode=3&amp;page=1"), std::string::npos);
    std::string board = get(client, "/brindlemoor?course=1&mode=3&page=2");
    EXPECT_NE(board.find("Page 2 of 2"), std::string::npos);
    EXPECT_NE(board.find("page=1\" rel=\"prev\""), std::string::npos);

    // A course out of range, a missing mode, page 0, a course that is not a number and a page
    // number too large are each answered 400.
    for (const char* wrong : {"/brindlemoor?course=3&mode=1", "/brindlemoor?course=1", "/brindlemoor?course=1&mode=1&page=0",
                              "/brindlemoor.json?course=x&mode=1", "/brindlemoor?course=1&mode=1&page=99999999999"}) {
        int status = 0;
        get(client, wrong, &status);
        EXPECT_EQ(status, 400) << wrong;
    }
    EXPECT_EQ(server->stop(), 0);
}

TEST_P(score_server_test, one_log_line_per_request_without_the_sheet)
{
    // Four requests must give exactly four log lines, each with the client address, method, path
    // and status, followed for posts by 2 and the reply; the player name from the form never
    // appears.
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    post(client, form("Secretname", 3, 1, 2));
    post(client, "broken");
    get(client, "/brindlemoor?course=1&mode=3");
    get(client, "/nothing");
    EXPECT_EQ(server->stop(), 0);
    std::vector<std::string> lines = server->request_lines();
    ASSERT_EQ(lines.size(), 4u) << server->log();
    // Lines are written as requests end, by the thread that served each.
    for (const char* end : {"POST /brindlemoor_score.php 200 2 !0", "POST /brindlemoor_score.php 200 2 !3",
                            "GET /brindlemoor 200", "GET /nothing 404"}) {
        int matching = 0;
        for (const std::string& line : lines)
            matching += line.find(" 127.0.0.1 " + std::string(end)) != std::string::npos;
        EXPECT_EQ(matching, 1) << end << "\n" << server->log();
    }
    EXPECT_EQ(server->log().find("Secretname"), std::string::npos);
}

// Makes the store refuse every new sheet, as a full disk or a broken database would.
void refuse_inserts(const std::string& database)
{
    // A trigger on the sheets table raising an error before every insert makes each new sheet fail
    // while reads still work; "sqlite:" is seven characters, cut off to leave the file path.
    if (database.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE INSERT ON sheets BEGIN SELECT RAISE(ABORT, 'full'); END",
                               nullptr, nullptr, &error),
                  SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        return;
    }
    PGconn* c = PQconnectdb(database.c_str());
    // PostgreSQL needs a function for the trigger; both statements go in one PQexec.
    PGresult* r = PQexec(c, "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'full'; END $$ "
                            "LANGUAGE plpgsql; CREATE TRIGGER refuse BEFORE INSERT ON sheets FOR EACH ROW "
                            "EXECUTE FUNCTION refuse()");
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
}

TEST_P(score_server_test, a_sheet_the_store_refuses_is_answered_2_and_the_server_goes_on)
{
    auto server = start();
    httplib::Client client("127.0.0.1", server->port());
    // This sheet goes in before the trigger exists, so the board count stays 1.
    ASSERT_EQ(post(client, form("Ann", 3, 1, 2)), "!0");
    refuse_inserts(database);
    // A refused store write is answered "!2", a malformed form still "!3", and the board still
    // reads with status 200.
    EXPECT_EQ(post(client, form("Bob", 3, 1, 2)), "!2");
    EXPECT_EQ(post(client, "broken"), "!3");
    int status = 0;
    std::string json = get(client, "/brindlemoor.json?course=1&mode=3", &status);
    EXPECT_EQ(status, 200);
    EXPECT_NE(json.find("\"count\":1,"), std::string::npos) << json;
    EXPECT_EQ(server->stop(), 0);
}

TEST_P(score_server_test, posts_beyond_the_limit_per_address_are_refused)
{
    auto server = start(3);
    httplib::Client client("127.0.0.1", server->port());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(post(client, form("Ann", 3, 1, 2)), "!0");
    int status = 0;
    EXPECT_EQ(post(client, form("Ann", 3, 1, 2), &status), "!2");
    EXPECT_EQ(status, 429);
    // Reading the leaderboard is not limited.
    get(client, "/brindlemoor", &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(server->stop(), 0);
    EXPECT_EQ(stored_count(), 3);
}

TEST_P(score_server_test, a_stop_keeps_every_accepted_sheet_across_a_restart)
{
    auto server = start();
    // Clients keep posting while the server is told to stop.
    std::atomic<int> accepted{0};
    std::atomic<bool> go_on{true};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server->port());
            for (int i = 0; go_on && i < 100000; ++i)
                if (post(client, form("c" + std::to_string(c) + "n" + std::to_string(i), 3, 1, 2)) == "!0")
                    ++accepted;
        });
    while (accepted < 100)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(server->stop(), 0);
    go_on = false;
    for (auto& t : clients)
        t.join();
    EXPECT_NE(server->log().find("stopped"), std::string::npos);
    // Every "!0" reply has its sheet stored, those answered during the stop included.
    EXPECT_EQ(stored_count(), accepted.load());

    // A new server on the same database counts them all plus one more sheet.
    auto again = start();
    httplib::Client client("127.0.0.1", again->port());
    EXPECT_EQ(post(client, form("after", 3, 1, 1)), "!0");
    std::string json = get(client, "/brindlemoor.json?course=1&mode=3");
    EXPECT_NE(json.find("\"count\":" + std::to_string(accepted.load() + 1)), std::string::npos) << json.substr(0, 200);
    EXPECT_EQ(again->stop(), 0);
}

TEST_P(score_server_test, concurrent_clients_store_every_sheet_exactly_once)
{
    // 8 clients × 1000 sheets on keep-alive connections; every reply must be "!0" and the stored
    // board must hold 8000 distinct names.
    constexpr int client_count = 8;
    constexpr int sheets_per_client = 1000;
    auto server = start();
    std::atomic<int> stored_replies{0};
    auto begin = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < client_count; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server->port());
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            // The "+" in the encoded form is a space, so the stored names run from "c0 n0" to "c7
            // n999".
            for (int i = 0; i < sheets_per_client; ++i)
                if (post(client, form("c" + std::to_string(c) + "+n" + std::to_string(i), 3, 2, 1 + i % 9)) == "!0")
                    ++stored_replies;
        });
    for (auto& t : clients)
        t.join();
    // The time from starting the clients to the last join gives the rate that is printed and
    // recorded as a test property.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(server->stop(), 0);
    EXPECT_EQ(stored_replies.load(), client_count * sheets_per_client);
    std::printf("[ load     ] %s: %d clients x %d sheets in %.2f s, %.0f sheets/s\n", GetParam(), client_count,
                sheets_per_client, seconds, client_count * sheets_per_client / seconds);
    RecordProperty("sheets_per_second", static_cast<int>(client_count * sheets_per_client / seconds));

    score_page page = stored(2, 3);
    EXPECT_EQ(page.count, client_count * sheets_per_client);
    std::set<std::string> names;
    for (auto& e : page.entries)
        names.insert(e.player);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(client_count * sheets_per_client));
    EXPECT_TRUE(names.count("c0 n0") == 1 && names.count("c7 n999") == 1);
}

// Each test runs once per store, and the parameter itself names the instance.
INSTANTIATE_TEST_SUITE_P(stores, score_server_test, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
