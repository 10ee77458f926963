// brindlemoor-scores: the score site the game publishes finished courses to.

#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "score_server.h"
#include "score_store.h"

namespace {

constexpr int default_posts_per_minute = 20;

// "ADDRESS:PORT" (an IPv6 address in brackets); false when it is not.
bool split_listen(const std::string& text, std::string* address, int* port)
{
    // The last colon splits off the port, so an IPv6 address keeps its own colons: "[::1]:8080"
    // gives host "::1" and port 8080. A colon at position 0 (empty host) or at the end (empty
    // port) is refused.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    std::string digits = text.substr(colon + 1);
    // At most five digits keeps stoi far from overflow or throwing, and the range check then caps
    // the port at 65535. Port 0 passes through and means any free port.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::stoi(digits);
    if (value > 65535)
        return false;
    std::string host = text.substr(0, colon);
    // Brackets are stripped only when something lies between them.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    *address = host;
    *port = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen = "127.0.0.1:8080";
    std::string database = "sqlite:scores.db";
    int posts_per_minute = default_posts_per_minute;
    CLI::App app{"brindlemoor-scores: receives published score sheets and serves the leaderboard"};
    app.add_option("--listen", listen, "ADDRESS:PORT to serve on (port 0: any free port)")->capture_default_str();
    app.add_option("--database", database, "sqlite:PATH or postgresql://...")->capture_default_str();
    app.add_option("--posts-per-minute", posts_per_minute, "score posts allowed per client address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);

    std::string address;
    int port = 0;
    if (!split_listen(listen, &address, &port)) {
        std::fprintf(stderr, "brindlemoor-scores: --listen wants ADDRESS:PORT, not \"%s\"\n", listen.c_str());
        return 2;
    }

    // Termination requests are taken by one thread that stops the server; every other
    // thread, the server's workers included, never sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    // The mask is set before the store, the server and the stopper thread exist, so every thread
    // started later inherits it and only sigwait collects these signals.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // A write to a socket the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<score_store> store = score_store::open(database, &error);
    if (!store) {
        std::fprintf(stderr, "brindlemoor-scores: %s\n", error.c_str());
        return 1;
    }
    score_server server(store.get(), posts_per_minute);
    if (!server.bind(address, port)) {
        std::fprintf(stderr, "brindlemoor-scores: cannot listen on %s\n", listen.c_str());
        return 1;
    }
    // The stopper sleeps in sigwait until SIGTERM or SIGINT arrives, then makes run return.
    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        server.stop();
    });
    bool host_has_colon = address.find(':') != std::string::npos;
    std::fprintf(stderr, "brindlemoor-scores: listening on %s%s%s:%d with %s\n", host_has_colon ? "[" : "",
                 address.c_str(), host_has_colon ? "]" : "", server.port(),
                 database.rfind("sqlite:", 0) == 0 ? database.c_str() : "postgresql");
    bool served = server.run();
    // Wakes the stopper when the server ended on its own.
    kill(getpid(), SIGTERM);
    stopper.join();
    // The store is closed only after run has returned and the stopper has been joined.
    store.reset();
    std::fprintf(stderr, "brindlemoor-scores: stopped\n");
    return served ? 0 : 1;
}
