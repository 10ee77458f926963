/*
 * Keeps sheets in one SQLite file through a single writing connection and a pool of read-only
 * connections. open checks the path and runs open_writer. open_writer sets WAL and full sync,
 * creates the schema, confirms that WAL took and prepares the insert used for the store's whole
 * life. add queues the sheet under queue_lock_: the first thread to find no writer drains the
 * queue in batches through write_batch, while the others sleep on written_ until their sheet is
 * marked done. board borrows a reader and reads the count and rows inside one transaction.
 */
#include "score_store_sqlite.h"

#include <sqlite3.h>

#include "score_schema.h"

namespace {

// A writer waits this long for a checkpoint or another process before giving up.
constexpr int busy_wait_ms = 5000;

// Runs one or more statements, ignoring any rows. On failure it puts SQLite's message in error
// when error is given, falling back to the connection's message when exec left none.
bool run(sqlite3* db, const std::string& sql, std::string* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error != nullptr)
        *error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Statement that closes itself.
struct statement {
    sqlite3_stmt* s = nullptr;
    ~statement() { sqlite3_finalize(s); }
};

} // namespace

std::unique_ptr<score_store> score_store_sqlite::open(const std::string& path, std::string* error)
{
    if (path.empty()) {
        *error = "sqlite: needs a file name";
        return nullptr;
    }
    std::unique_ptr<score_store_sqlite> store(new score_store_sqlite(path));
    if (!store->open_writer(error))
        return nullptr;
    return store;
}

bool score_store_sqlite::open_writer(std::string* error)
{
    // NOMUTEX leaves locking to the store: after open, writer_ is used only by the thread that set
    // writing_, and each reader only by the thread that took it. On failure writer_ may still be
    // set, which lets its message be read.
    if (sqlite3_open_v2(path_.c_str(), &writer_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = path_ + ": " + (writer_ != nullptr ? sqlite3_errmsg(writer_) : "cannot open");
        return false;
    }
    // Waits up to busy_wait_ms instead of failing at once when the file is locked.
    sqlite3_busy_timeout(writer_, busy_wait_ms);
    // A commit is on disk before the sheet is acknowledged.
    std::string schema = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS sheets (id INTEGER PRIMARY KEY, player TEXT NOT NULL,"
                         " course INTEGER NOT NULL, mode INTEGER NOT NULL, total INTEGER NOT NULL,"
                         " played_at INTEGER NOT NULL" +
                         sheet_hole_columns() +
                         ");"
                         "CREATE INDEX IF NOT EXISTS sheets_board ON sheets (course, mode, total, played_at, id);";
    if (!run(writer_, schema, error)) {
        *error = path_ + ": " + *error;
        return false;
    }
    // Asking for WAL does not fail when WAL is unavailable, so reading the mode back is what shows
    // whether it took.
    statement mode;
    if (sqlite3_prepare_v2(writer_, "PRAGMA journal_mode", -1, &mode.s, nullptr) != SQLITE_OK ||
        sqlite3_step(mode.s) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode.s, 0))) != "wal") {
        *error = path_ + ": the database cannot use a write-ahead log";
        return false;
    }
    std::string insert =
        "INSERT INTO sheets (" + insert_columns() + ") VALUES (" + sql_placeholders(insert_parameter_count, false) + ")";
    // Prepared once and reused by every batch, so each insert only rebinds values.
    if (sqlite3_prepare_v2(writer_, insert.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
        *error = path_ + ": " + sqlite3_errmsg(writer_);
        return false;
    }
    return true;
}

score_store_sqlite::~score_store_sqlite()
{
    // Readers close first, which leaves the writer as the last connection.
    for (sqlite3* reader : readers_)
        sqlite3_close(reader);
    sqlite3_finalize(insert_);
    // The last connection to close folds the log back into the database file.
    sqlite3_close(writer_);
}

bool score_store_sqlite::add(const score_sheet& sheet, long long played_at)
{
    // mine lives on this thread's stack, and the writing thread reaches it through queue_; the
    // wait below keeps this frame alive until done is set.
    pending_sheet mine{&sheet, played_at};
    std::unique_lock<std::mutex> lock(queue_lock_);
    queue_.push_back(&mine);
    // Another thread is writing: this one sleeps until that writer marks its sheet done,
    // rechecking on each batch's notify_all.
    if (writing_) {
        written_.wait(lock, [&] { return mine.done; });
        return mine.stored;
    }
    // This thread writes: its own sheet and whatever queues up meanwhile.
    writing_ = true;
    while (!queue_.empty()) {
        std::vector<pending_sheet*> batch;
        // The swap takes the whole queue and leaves it empty for posts that arrive during the
        // write; those become the next batch.
        batch.swap(queue_);
        // The lock is released for the disk write so other threads can queue meanwhile.
        lock.unlock();
        write_batch(batch);
        lock.lock();
        // done is set under the lock, so a waiter that sees it also sees the stored that
        // write_batch wrote.
        for (pending_sheet* p : batch)
            p->done = true;
        written_.notify_all();
    }
    // writing_ is cleared only after the queue is seen empty under the lock, so a sheet queued
    // after that starts a writer of its own.
    writing_ = false;
    return mine.stored;
}

void score_store_sqlite::write_batch(const std::vector<pending_sheet*>& batch)
{
    // If the transaction cannot start, every sheet in the batch keeps stored false. IMMEDIATE
    // takes the write lock at once, so the inserts do not wait for it one by one.
    if (!run(writer_, "BEGIN IMMEDIATE", nullptr))
        return;
    for (pending_sheet* p : batch) {
        const score_sheet& sheet = *p->sheet;
        // Reset and cleared before each sheet so the statement can run again with fresh values.
        sqlite3_reset(insert_);
        sqlite3_clear_bindings(insert_);
        // Placeholders count from 1 and must follow insert_columns' order.
        int i = 1;
        // SQLITE_TRANSIENT makes SQLite copy the name before the call returns.
        sqlite3_bind_text(insert_, i++, sheet.player.data(), static_cast<int>(sheet.player.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert_, i++, sheet.course);
        sqlite3_bind_int(insert_, i++, sheet.mode);
        sqlite3_bind_int(insert_, i++, sheet.total());
        sqlite3_bind_int64(insert_, i++, p->played_at);
        for (int strokes : sheet.strokes)
            sqlite3_bind_int(insert_, i++, strokes);
        // A failed insert takes back only itself; the others of the batch go on.
        p->stored = sqlite3_step(insert_) == SQLITE_DONE;
    }
    // Resets so no statement of the batch is still active when COMMIT runs.
    sqlite3_reset(insert_);
    // A failed commit rolls back the whole batch, so every sheet in it is reported unstored, even
    // those whose insert succeeded.
    if (!run(writer_, "COMMIT", nullptr)) {
        run(writer_, "ROLLBACK", nullptr);
        for (pending_sheet* p : batch)
            p->stored = false;
    }
}

sqlite3* score_store_sqlite::take_reader()
{
    {
        std::lock_guard<std::mutex> guard(pool_lock_);
        if (!readers_.empty()) {
            sqlite3* reader = readers_.back();
            readers_.pop_back();
            return reader;
        }
    }
    sqlite3* reader = nullptr;
    // The handle may exist even when opening fails, so it is closed on that path as well.
    if (sqlite3_open_v2(path_.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(reader);
        return nullptr;
    }
    sqlite3_busy_timeout(reader, busy_wait_ms);
    return reader;
}

void score_store_sqlite::give_back(sqlite3* reader)
{
    std::lock_guard<std::mutex> guard(pool_lock_);
    readers_.push_back(reader);
}

bool score_store_sqlite::board(int course, int mode, long long offset, int limit, score_page* page)
{
    sqlite3* reader = take_reader();
    if (reader == nullptr)
        return false;
    bool ok = true;
    page->entries.clear();
    {
        // One read transaction, so the count and the rows agree.
        run(reader, "BEGIN", nullptr);
        ok = read_board(reader, course, mode, offset, limit, page);
        run(reader, "COMMIT", nullptr);
    }
    // A reader whose read failed is closed instead of pooled, so it is not handed out again; a
    // later request opens a fresh one.
    if (ok)
        give_back(reader);
    else
        sqlite3_close(reader);
    return ok;
}

bool score_store_sqlite::read_board(sqlite3* reader, int course, int mode, long long offset, int limit,
                                    score_page* page)
{
    bool ok;
    {
        statement count;
        // Counts the whole board, whatever the offset and limit.
        ok = sqlite3_prepare_v2(reader, "SELECT count(*) FROM sheets WHERE course = ? AND mode = ?", -1, &count.s,
                                nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int(count.s, 1, course);
            sqlite3_bind_int(count.s, 2, mode);
            ok = sqlite3_step(count.s) == SQLITE_ROW;
            if (ok)
                page->count = sqlite3_column_int64(count.s, 0);
        }
        statement rows;
        std::string sql = std::string("SELECT ") + board_columns + " FROM sheets WHERE course = ? AND mode = ? " +
                          board_order + " LIMIT ? OFFSET ?";
        // The ok guard skips the row query when the count failed.
        ok = ok && sqlite3_prepare_v2(reader, sql.c_str(), -1, &rows.s, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int(rows.s, 1, course);
            sqlite3_bind_int(rows.s, 2, mode);
            sqlite3_bind_int(rows.s, 3, limit);
            sqlite3_bind_int64(rows.s, 4, offset);
            int step;
            // Example: offset 20 and limit 10 read the board's 21st to 30th entries; an offset
            // past the end reads none and leaves entries empty while count still holds the board's
            // size.
            while ((step = sqlite3_step(rows.s)) == SQLITE_ROW) {
                score_entry e;
                const unsigned char* name = sqlite3_column_text(rows.s, 0);
                // A NULL text column comes back as a null pointer with zero bytes and is read as
                // an empty name; the length comes from the column, so the name keeps any bytes it
                // holds.
                e.player.assign(name != nullptr ? reinterpret_cast<const char*>(name) : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(rows.s, 0)));
                e.total = sqlite3_column_int(rows.s, 1);
                e.played_at = sqlite3_column_int64(rows.s, 2);
                for (int hole = 0; hole < holes_per_course; ++hole)
                    e.strokes[static_cast<std::size_t>(hole)] = sqlite3_column_int(rows.s, 3 + hole);
                page->entries.push_back(std::move(e));
            }
            // Any result but SQLITE_DONE means the loop stopped on an error rather than at the
            // last row; entries read before it stay in page.
            ok = step == SQLITE_DONE;
        }
    }
    return ok;
}
