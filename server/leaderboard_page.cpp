/*
 * Renders the leaderboard as HTML pages and JSON from board_view values filled by the caller.
 * page_start and page_end wrap every HTML page. score_table and entries_json turn one board's
 * entries into rows numbered from first_rank, and board_fields gives the JSON shape shared by a
 * single board and the overview. Player names pass through escape_html or escape_json before they
 * reach the output.
 */
#include "leaderboard_page.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr char style[] = R"(<style>
:root{color-scheme:light}
*{box-sizing:border-box}
body{margin:0;font-family:"DejaVu Sans",Verdana,system-ui,sans-serif;font-size:16px;line-height:1.4;background:#eef3ec;color:#1c2a1f}
header{background:#2e6a3a;color:#fff;padding:18px 16px}
header .inner,main{max-width:1080px;margin:0 auto}
header h1{margin:0;font-size:1.7rem;letter-spacing:.02em}
header p{margin:4px 0 0;color:#d8ead9}
header a{color:#fff}
main{padding:16px}
.boards{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(380px,100%),1fr));gap:16px}
section{background:#fff;border-radius:8px;box-shadow:0 1px 3px rgba(0,0,0,.15);padding:12px 16px 14px}
h2{font-size:1.15rem;margin:2px 0 8px;color:#24532e}
table{width:100%;border-collapse:collapse}
th{font-size:.8rem;text-transform:uppercase;letter-spacing:.05em;color:#5b6b5e;font-weight:600}
th,td{padding:6px 6px;text-align:left;border-bottom:1px solid #e2e8e0;vertical-align:top}
tr:last-child td{border-bottom:none}
.num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
.player{overflow-wrap:anywhere;white-space:pre-wrap;width:100%}
.date{white-space:nowrap;color:#5b6b5e}
.empty{color:#6d7a70;font-style:italic;margin:8px 0}
.more{margin:10px 0 0}
a{color:#1f6b33}
nav.pager{display:flex;justify-content:space-between;align-items:center;gap:12px;margin:14px 0 0;flex-wrap:wrap}
@media (max-width:480px){main{padding:10px}section{padding:10px}th,td{padding:5px 4px}.date{font-size:.85rem}}
</style>)";

std::string page_start(const std::string& title, const std::string& subtitle)
{
    // The title is escaped in both places it appears, but the subtitle goes in as markup, since
    // board and message pages pass a link there; callers must not put raw user text in it.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           escape_html(title) + "</title>\n" + style + "\n</head>\n<body>\n<header><div class=\"inner\"><h1>" +
           escape_html(title) + "</h1><p>" + subtitle + "</p></div></header>\n<main>\n";
}

constexpr char page_end[] = "</main>\n</body>\n</html>\n";

std::string board_title(const board_view& b)
{
    // Returned unescaped; the HTML pages escape it where they insert it.
    return std::string("Course ") + course_name(b.course) + " \xC2\xB7 " + mode_name(b.mode);
}

std::string board_link(const board_view& b, long long page)
{
    // The separators are written as &amp; because the link always lands inside an HTML href
    // attribute.
    return "/brindlemoor?course=" + std::to_string(b.course) + "&amp;mode=" + std::to_string(b.mode) +
           "&amp;page=" + std::to_string(page);
}

std::string score_table(const board_view& b)
{
    // A board with no entries gets a note instead of an empty table.
    if (b.scores.entries.empty())
        return "<p class=\"empty\">No scores yet.</p>\n";
    std::string html = "<table>\n<thead><tr><th class=\"num\">#</th><th>Player</th><th class=\"num\">Total</th>"
                       "<th>Date</th></tr></thead>\n<tbody>\n";
    // Ranks continue across pages: page 3 with 25 per page starts at (3 - 1) * 25 + 1 = 51.
    long long rank = b.first_rank();
    for (const score_entry& e : b.scores.entries) {
        html += "<tr><td class=\"num\">" + std::to_string(rank++) + "</td><td class=\"player\">" +
                escape_html(e.player) + "</td><td class=\"num\">" + std::to_string(e.total) +
                "</td><td class=\"date\">" + date_text(e.played_at) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string entries_json(const board_view& b)
{
    // Entries become a JSON array in stored order, with the same ranks as the HTML table and each
    // entry's strokes listed hole by hole.
    std::string json = "[";
    long long rank = b.first_rank();
    for (std::size_t i = 0; i < b.scores.entries.size(); ++i) {
        const score_entry& e = b.scores.entries[i];
        if (i > 0)
            json += ",";
        json += "{\"rank\":" + std::to_string(rank++) + ",\"player\":\"" + escape_json(e.player) +
                "\",\"total\":" + std::to_string(e.total) + ",\"date\":\"" + date_text(e.played_at) +
                "\",\"strokes\":[";
        for (std::size_t h = 0; h < e.strokes.size(); ++h)
            json += (h > 0 ? "," : "") + std::to_string(e.strokes[h]);
        json += "]}";
    }
    return json + "]";
}

} // namespace

long long board_view::pages() const
{
    // Ceiling division: 51 scores at 25 per page give (51 + 24) / 25 = 3 pages; no scores still
    // give 1, so an empty board reads "Page 1 of 1".
    long long n = (scores.count + per_page - 1) / per_page;
    return n > 0 ? n : 1;
}

std::string escape_html(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Each of the five characters with meaning in HTML text or quoted attributes becomes an
    // entity; every other byte, multibyte UTF-8 included, is copied unchanged.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string escape_json(const std::string& text)
{
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", u);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

std::string date_text(long long seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // A time that gmtime_r cannot break down gives "?" rather than a garbled date.
    if (gmtime_r(&t, &parts) == nullptr)
        return "?";
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

std::string overview_html(const std::vector<board_view>& boards)
{
    std::string html = page_start("Brindlemoor scores", "Best totals of every course and range");
    html += "<div class=\"boards\">\n";
    for (const board_view& b : boards) {
        html += "<section>\n<h2>" + escape_html(board_title(b)) + "</h2>\n" + score_table(b);
        // The link to the full board appears only when the store counted more scores than the
        // overview's slice holds.
        if (b.scores.count > static_cast<long long>(b.scores.entries.size()))
            html += "<p class=\"more\"><a href=\"" + board_link(b, 1) + "\">All " + std::to_string(b.scores.count) +
                    " scores</a></p>\n";
        html += "</section>\n";
    }
    return html + "</div>\n" + page_end;
}

std::string board_html(const board_view& b)
{
    std::string html = page_start("Brindlemoor scores", "<a href=\"/brindlemoor\">All boards</a>");
    html += "<section>\n<h2>" + escape_html(board_title(b)) + "</h2>\n" + score_table(b);
    html += "<nav class=\"pager\"><span>";
    // There is no previous link on page 1 and no next link on the last page; the empty spans keep
    // the three-part pager layout.
    if (b.page > 1)
        html += "<a href=\"" + board_link(b, b.page - 1) + "\" rel=\"prev\">\xE2\x86\x90 Better scores</a>";
    html += "</span><span>Page " + std::to_string(b.page) + " of " + std::to_string(b.pages()) + "</span><span>";
    if (b.page < b.pages())
        html += "<a href=\"" + board_link(b, b.page + 1) + "\" rel=\"next\">More scores \xE2\x86\x92</a>";
    html += "</span></nav>\n</section>\n";
    return html + page_end;
}

namespace {

// A board's fields; paged boards also tell where the slice lies.
std::string board_fields(const board_view& b, bool paged)
{
    std::string json = "{\"course\":" + std::to_string(b.course) + ",\"course_name\":\"" + course_name(b.course) +
                       "\",\"mode\":" + std::to_string(b.mode) + ",\"range\":\"" + mode_name(b.mode) + "\",";
    // Only a single board's JSON tells its page position; overview boards omit page, pages and
    // per_page.
    if (paged)
        json += "\"page\":" + std::to_string(b.page) + ",\"pages\":" + std::to_string(b.pages()) +
                ",\"per_page\":" + std::to_string(b.per_page) + ",";
    return json + "\"count\":" + std::to_string(b.scores.count) + ",\"scores\":" + entries_json(b) + "}";
}

} // namespace

std::string board_json(const board_view& b)
{
    return board_fields(b, true);
}

std::string overview_json(const std::vector<board_view>& boards)
{
    std::string json = "{\"boards\":[";
    // Boards are separated by a comma and a newline; the first is preceded by just a newline.
    for (std::size_t i = 0; i < boards.size(); ++i)
        json += (i > 0 ? ",\n" : "\n") + board_fields(boards[i], false);
    return json + "\n]}\n";
}

std::string message_html(const std::string& title, const std::string& text)
{
    // Both title and text are escaped, the title inside page_start.
    return page_start(title, "<a href=\"/brindlemoor\">All boards</a>") + "<section><p>" + escape_html(text) +
           "</p></section>\n" + page_end;
}
