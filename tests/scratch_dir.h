/*
 * Hands every caller one temporary folder named after the process id, created on the first call,
 * and registers a gtest environment whose TearDown removes it after all tests have run.
 */
#pragma once

// One temporary folder per test process, removed when the test program ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path scratch_dir()
{
    static std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("brindlemoor_scratch_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

class scratch_cleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        // The error code is ignored, so a folder already gone does not fail the run.
        std::filesystem::remove_all(scratch_dir(), ignored);
    }
};

inline auto* const scratch_cleanup_registration = ::testing::AddGlobalTestEnvironment(new scratch_cleanup);
