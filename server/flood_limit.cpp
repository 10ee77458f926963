/*
 * Rate-limits posts per address with a token bucket kept in a map under one mutex. allow refills
 * the caller's bucket by the time since its last use and then takes one post. At most once a
 * minute, it drops buckets that have been idle for a full minute.
 */
#include "flood_limit.h"

#include <algorithm>

namespace {

constexpr double seconds_per_minute = 60.0;
constexpr auto sweep_period = std::chrono::minutes(1);

} // namespace

bool flood_limit::allow(const std::string& address, clock::time_point now)
{
    if (per_minute_ <= 0)
        return true;
    std::lock_guard<std::mutex> guard(lock_);
    forget_full(now);
    double capacity = per_minute_;
    auto [it, added] = buckets_.try_emplace(address, bucket{capacity, now});
    bucket& b = it->second;
    if (!added) {
        double elapsed = std::chrono::duration<double>(now - b.updated).count();
        // Refill: with per_minute 20, 6 s idle adds 6 * 20 / 60 = 2 posts, capped at 20.
        b.posts = std::min(capacity, b.posts + elapsed * capacity / seconds_per_minute);
        b.updated = now;
    }
    if (b.posts < 1.0)
        return false;
    b.posts -= 1.0;
    return true;
}

void flood_limit::forget_full(clock::time_point now)
{
    if (now - last_sweep_ < sweep_period)
        return;
    last_sweep_ = now;
    // A bucket untouched for a minute is full again: forgetting it changes nothing.
    for (auto it = buckets_.begin(); it != buckets_.end();)
        it = now - it->second.updated >= sweep_period ? buckets_.erase(it) : std::next(it);
}
