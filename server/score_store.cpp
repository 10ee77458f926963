/*
 * Chooses a store by the url's prefix.
 */
#include "score_store.h"

#include "score_store_postgres.h"
#include "score_store_sqlite.h"

std::unique_ptr<score_store> score_store::open(const std::string& url, std::string* error)
{
    static constexpr char sqlite_scheme[] = "sqlite:";
    // rfind at position 0 is a prefix test, and "sqlite:scores.db" yields "scores.db" by cutting
    // sizeof minus the terminator, which is 7 characters.
    if (url.rfind(sqlite_scheme, 0) == 0)
        return score_store_sqlite::open(url.substr(sizeof sqlite_scheme - 1), error);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return score_store_postgres::open(url, error);
    *error = "unknown database kind (use sqlite:PATH or postgresql://...)";
    return nullptr;
}
