#pragma once

// The folder of real-world files (pictures, models, music) the readers are checked against.
// It lies outside the project; a test that needs it skips, saying where it looked, when it is
// absent.

#include <gtest/gtest.h>

#include <filesystem>

inline bool corpus_present()
{
    std::error_code error;
    return std::filesystem::is_directory(BRINDLEMOOR_CORPUS, error);
}

#define SKIP_WITHOUT_CORPUS()                                                                                 \
    if (!corpus_present())                                                                                    \
    GTEST_SKIP() << "no corpus folder at " BRINDLEMOOR_CORPUS                                                  \
                    " (configure with -DBRINDLEMOOR_CORPUS=<folder> to use another place)"
