#pragma once

#include <string>
#include <vector>

#include "score_store.h"

// One board (course and range) as a page shows it: page is 1-based, first_rank the rank
// of the first entry.
struct board_view {
    int course = 1;
    int mode = 1;
    int page = 1;
    int per_page = 1;
    score_page scores;

    long long pages() const;
    long long first_rank() const { return static_cast<long long>(page - 1) * per_page + 1; }
};

// The leaderboard's pages: the overview shows the top of every board with a link to its
// full list; a board page shows one slice of one board with links to its neighbours.
// Every name is escaped, so a name is always shown as text.
std::string overview_html(const std::vector<board_view>& boards);
std::string board_html(const board_view& board);
std::string overview_json(const std::vector<board_view>& boards);
std::string board_json(const board_view& board);
// A short page for a wrong address or a failed read.
std::string message_html(const std::string& title, const std::string& text);

std::string escape_html(const std::string& text);
std::string escape_json(const std::string& text);
// "2026-12-13" of a time in seconds since 1970 (UTC).
std::string date_text(long long seconds);
