#pragma once

#include <memory>
#include <string>

#include "flood_limit.h"
#include "score_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The score site over HTTP: the game's form post, the leaderboard as HTML and JSON, and
// one log line per request on standard error.
class score_server {
public:
    score_server(score_store* store, int posts_per_minute);
    ~score_server();
    score_server(const score_server&) = delete;
    score_server& operator=(const score_server&) = delete;

    // Binds the listening socket; port 0 takes any free port. False when it cannot.
    bool bind(const std::string& address, int port);
    int port() const { return port_; }
    // Serves until stop; every request taken in has been answered when it returns.
    bool run();
    // Safe from any thread.
    void stop();

private:
    void post_score(const httplib::Request& request, httplib::Response& response);
    void leaderboard(const httplib::Request& request, httplib::Response& response, bool json);
    void log(const httplib::Request& request, const httplib::Response& response);

    score_store* store_;
    flood_limit flood_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
};
