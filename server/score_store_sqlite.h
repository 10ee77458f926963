#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

struct sqlite3;
struct sqlite3_stmt;

// Sheets in one SQLite file in write-ahead-log mode: one writing connection (so no writer
// ever finds the database locked by another), and reading connections from a pool that
// read beside it. Posts that arrive while a commit is on its way to the disk are written
// together in the next transaction, so many clients share each wait for the disk.
class score_store_sqlite : public score_store {
public:
    static std::unique_ptr<score_store> open(const std::string& path, std::string* error);
    ~score_store_sqlite() override;

    bool add(const score_sheet& sheet, long long played_at) override;
    bool board(int course, int mode, long long offset, int limit, score_page* page) override;

private:
    explicit score_store_sqlite(std::string path) : path_(std::move(path)) {}
    bool open_writer(std::string* error);
    bool read_board(sqlite3* reader, int course, int mode, long long offset, int limit, score_page* page);
    sqlite3* take_reader();
    void give_back(sqlite3* reader);

    std::string path_;
    // A sheet waiting for its transaction, on the stack of the thread that posted it.
    struct pending_sheet {
        const score_sheet* sheet;
        long long played_at;
        bool done = false;
        bool stored = false;
    };
    // Writes and commits a batch on the writing connection; sets each sheet's outcome.
    void write_batch(const std::vector<pending_sheet*>& batch);

    std::mutex queue_lock_;
    std::condition_variable written_;
    std::vector<pending_sheet*> queue_;
    // Some thread is writing a batch; it goes on with the queue until the queue is empty.
    bool writing_ = false;
    sqlite3* writer_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::mutex pool_lock_;
    std::vector<sqlite3*> readers_;
};
