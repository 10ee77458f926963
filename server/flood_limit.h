#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// Posts allowed per client address: a bucket of per_minute posts per address that refills
// steadily, so a burst of per_minute is allowed and then one post per 60 / per_minute s.
class flood_limit {
public:
    using clock = std::chrono::steady_clock;

    // 0: no limit.
    explicit flood_limit(int per_minute) : per_minute_(per_minute) {}

    // Takes one post from the address's bucket; false when it is empty.
    bool allow(const std::string& address, clock::time_point now = clock::now());

private:
    struct bucket {
        double posts;
        clock::time_point updated;
    };
    // Drops addresses whose buckets have refilled, so the table stays small.
    void forget_full(clock::time_point now);

    int per_minute_;
    std::mutex lock_;
    std::unordered_map<std::string, bucket> buckets_;
    clock::time_point last_sweep_{};
};
