#pragma once

#include <string>

// SQL text both stores share: the columns of a sheet and the board query's order.
std::string sheet_hole_columns();
// "$1, $2, ..." (numbered) or "?, ?, ..." for count placeholders.
std::string sql_placeholders(int count, bool numbered);
// Columns read back for a board, in the order score_entry is filled.
constexpr char board_columns[] = "player, total, played_at, h1, h2, h3, h4, h5, h6, h7, h8, h9, "
                                 "h10, h11, h12, h13, h14, h15, h16, h17, h18";
constexpr char board_order[] = "ORDER BY total, played_at, id";
// Columns written by an insert, in the order of the parameters.
constexpr int insert_parameter_count = 5 + 18;
std::string insert_columns();
