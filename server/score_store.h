#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "score_sheet.h"

// A stored sheet as the leaderboard shows it.
struct score_entry {
    std::string player;
    int total = 0;
    // Seconds since 1970 (UTC) when the sheet arrived.
    long long played_at = 0;
    std::array<int, holes_per_course> strokes{};
};

// A slice of one board (course and range), best totals first, and the board's size.
struct score_page {
    std::vector<score_entry> entries;
    long long count = 0;
};

// Where sheets are kept. Every operation may be called from many threads at once.
class score_store {
public:
    virtual ~score_store() = default;
    // Stores the sheet once; false when it could not be stored.
    virtual bool add(const score_sheet& sheet, long long played_at) = 0;
    // Entries offset to offset + limit of a board, ordered by total, then arrival.
    virtual bool board(int course, int mode, long long offset, int limit, score_page* page) = 0;

    // "sqlite:PATH" or "postgresql://..." (also "postgres://..."); null with a message
    // in error when the store cannot be opened.
    static std::unique_ptr<score_store> open(const std::string& url, std::string* error);
};
