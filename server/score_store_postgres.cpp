/*
 * Keeps sheets in PostgreSQL through a mutex-guarded pool of connections. open connects once,
 * creates the table and the board index, and seeds the pool with that connection. add and board
 * each take a connection, run parameterized statements and hand it to done_with. done_with pools
 * the connection again only while it is healthy and outside a transaction. When the pool is empty,
 * take connects anew, so the pool grows with the number of requests running at once.
 */
#include "score_store_postgres.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "score_schema.h"

namespace {

// Result that clears itself.
struct result {
    // May be null when libpq could not produce a result; is() then reports failure.
    PGresult* r = nullptr;
    explicit result(PGresult* from) : r(from) {}
    ~result() { PQclear(r); }
    bool is(ExecStatusType status) const { return r != nullptr && PQresultStatus(r) == status; }
};

// Gives libpq's last message for c without its trailing newlines and spaces, or a fixed text when
// c is null because the connection object itself could not be made.
std::string connection_error(PGconn* c)
{
    std::string text = c != nullptr ? PQerrorMessage(c) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::unique_ptr<score_store> score_store_postgres::open(const std::string& url, std::string* error)
{
    // The store is built before connecting so the first working connection can be pooled into it;
    // on any failure the unique_ptr frees it.
    std::unique_ptr<score_store_postgres> store(new score_store_postgres(url));
    PGconn* c = PQconnectdb(url.c_str());
    if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
        *error = "postgresql: " + connection_error(c);
        PQfinish(c);
        return nullptr;
    }
    // Each hole gets its own column from sheet_hole_columns. The index leads with course and mode,
    // the board's filter, then total and arrival time. The warning level keeps notices, such as
    // those IF NOT EXISTS raises for an existing table, from reaching the client.
    std::string schema = "SET client_min_messages = warning;"
                         "CREATE TABLE IF NOT EXISTS sheets (id BIGSERIAL PRIMARY KEY, player TEXT NOT NULL,"
                         " course INTEGER NOT NULL, mode INTEGER NOT NULL, total INTEGER NOT NULL,"
                         " played_at BIGINT NOT NULL" +
                         sheet_hole_columns() +
                         ");"
                         "CREATE INDEX IF NOT EXISTS sheets_board ON sheets (course, mode, total, played_at, id);";
    result made(PQexec(c, schema.c_str()));
    if (!made.is(PGRES_COMMAND_OK)) {
        *error = "postgresql: " + connection_error(c);
        PQfinish(c);
        return nullptr;
    }
    store->give_back(c);
    return store;
}

score_store_postgres::~score_store_postgres()
{
    for (PGconn* c : idle_)
        PQfinish(c);
}

// Pops the most recently returned idle connection under the lock, or else connects outside the
// lock so a slow connect does not hold up other threads; a failed connect yields null, which
// callers report as failure.
PGconn* score_store_postgres::take()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!idle_.empty()) {
            PGconn* c = idle_.back();
            idle_.pop_back();
            return c;
        }
    }
    PGconn* c = PQconnectdb(url_.c_str());
    if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return nullptr;
    }
    return c;
}

void score_store_postgres::give_back(PGconn* c)
{
    std::lock_guard<std::mutex> guard(lock_);
    idle_.push_back(c);
}

void score_store_postgres::done_with(PGconn* c)
{
    // A broken connection, or one left inside a transaction, would spoil the next request, so only
    // a healthy, idle one goes back to the pool.
    if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_IDLE)
        give_back(c);
    else
        PQfinish(c);
}

bool score_store_postgres::add(const score_sheet& sheet, long long played_at)
{
    PGconn* c = take();
    if (c == nullptr)
        return false;
    // The text values must follow insert_columns' order, and the player name travels as a
    // parameter, never spliced into the SQL.
    std::vector<std::string> values;
    values.push_back(sheet.player);
    values.push_back(std::to_string(sheet.course));
    values.push_back(std::to_string(sheet.mode));
    values.push_back(std::to_string(sheet.total()));
    values.push_back(std::to_string(played_at));
    for (int strokes : sheet.strokes)
        values.push_back(std::to_string(strokes));
    std::vector<const char*> parameters;
    for (auto& v : values)
        parameters.push_back(v.c_str());
    std::string sql = "INSERT INTO sheets (" + insert_columns() + ") VALUES (" +
                      sql_placeholders(insert_parameter_count, true) + ")";
    result inserted(PQexecParams(c, sql.c_str(), static_cast<int>(parameters.size()), nullptr, parameters.data(),
                                 nullptr, nullptr, 0));
    bool stored = inserted.is(PGRES_COMMAND_OK);
    done_with(c);
    return stored;
}

bool score_store_postgres::board(int course, int mode, long long offset, int limit, score_page* page)
{
    PGconn* c = take();
    if (c == nullptr)
        return false;
    page->entries.clear();
    std::string course_text = std::to_string(course);
    std::string mode_text = std::to_string(mode);
    std::string limit_text = std::to_string(limit);
    std::string offset_text = std::to_string(offset);
    const char* parameters[] = {course_text.c_str(), mode_text.c_str(), limit_text.c_str(), offset_text.c_str()};
    // The count rides along with every row, so both come from one snapshot; a page past
    // the end has no rows and asks for the count alone.
    std::string sql = std::string("SELECT ") + board_columns +
                      ", count(*) OVER () FROM sheets WHERE course = $1 AND mode = $2 " + board_order +
                      " LIMIT $3 OFFSET $4";
    // Null types and formats send every parameter as text, and results come back as text, so
    // fields are converted with atoi and atoll.
    result rows(PQexecParams(c, sql.c_str(), 4, nullptr, parameters, nullptr, nullptr, 0));
    bool ok = rows.is(PGRES_TUPLES_OK);
    if (ok) {
        int n = PQntuples(rows.r);
        for (int i = 0; i < n; ++i) {
            score_entry e;
            e.player.assign(PQgetvalue(rows.r, i, 0), static_cast<std::size_t>(PQgetlength(rows.r, i, 0)));
            e.total = std::atoi(PQgetvalue(rows.r, i, 1));
            e.played_at = std::atoll(PQgetvalue(rows.r, i, 2));
            for (int hole = 0; hole < holes_per_course; ++hole)
                e.strokes[static_cast<std::size_t>(hole)] = std::atoi(PQgetvalue(rows.r, i, 3 + hole));
            // Every row carries the same window count, so the last row's copy is as good as any.
            page->count = std::atoll(PQgetvalue(rows.r, i, 3 + holes_per_course));
            page->entries.push_back(std::move(e));
        }
        // Example: with 30 sheets, offset 40 returns no rows, so this query runs to still report
        // 30.
        if (n == 0) {
            // Reuses only the first two parameters, course and mode.
            result count(PQexecParams(c, "SELECT count(*) FROM sheets WHERE course = $1 AND mode = $2", 2, nullptr,
                                      parameters, nullptr, nullptr, 0));
            ok = count.is(PGRES_TUPLES_OK) && PQntuples(count.r) == 1;
            page->count = ok ? std::atoll(PQgetvalue(count.r, 0, 0)) : 0;
        }
    }
    done_with(c);
    return ok;
}
