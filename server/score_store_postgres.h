#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

struct pg_conn;

// Sheets in a PostgreSQL database, for a site that outgrows one machine: a pool of
// connections, one per request at a time; the database orders concurrent writers itself.
class score_store_postgres : public score_store {
public:
    static std::unique_ptr<score_store> open(const std::string& url, std::string* error);
    ~score_store_postgres() override;

    bool add(const score_sheet& sheet, long long played_at) override;
    bool board(int course, int mode, long long offset, int limit, score_page* page) override;

private:
    explicit score_store_postgres(std::string url) : url_(std::move(url)) {}
    // A pooled or new connection that works; null when none can be made.
    pg_conn* take();
    void give_back(pg_conn* connection);
    // Leaves a connection that failed: a broken one is closed, a sound one reused.
    void done_with(pg_conn* connection);

    std::string url_;
    std::mutex lock_;
    std::vector<pg_conn*> idle_;
};
