/*
 * Builds SQL fragments from holes_per_course: the column definitions h1 to hN for a table, the
 * matching insert column list, and a placeholder list in either numbered or question-mark style.
 */
#include "score_schema.h"

#include "score_sheet.h"

std::string sheet_hole_columns()
{
    std::string text;
    for (int hole = 1; hole <= holes_per_course; ++hole)
        text += ", h" + std::to_string(hole) + " INTEGER NOT NULL";
    return text;
}

std::string sql_placeholders(int count, bool numbered)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += ", ";
        text += numbered ? "$" + std::to_string(i) : "?";
    }
    return text;
}

std::string insert_columns()
{
    std::string text = "player, course, mode, total, played_at";
    for (int hole = 1; hole <= holes_per_course; ++hole)
        text += ", h" + std::to_string(hole);
    return text;
}
