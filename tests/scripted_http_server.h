#pragma once

// A small HTTP server on 127.0.0.1 for client tests: it records each request as it arrived
// and answers every one with the same fixed bytes, or holds it, or closes at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server does once the request has arrived.
enum class ending { answer_and_close, answer_and_hold, hold_silent, close_at_once };

// Accepts one connection after another on a port of its own; each request is read whole
// (headers and the announced body) and answered with the same bytes.
class scripted_server {
public:
    scripted_server(std::string reply, ending how) : reply_(std::move(reply)), how_(how)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~scripted_server()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    // The first request that arrived (waits for it a little).
    std::string request() { return request_number(0); }

    // The request of the given number, from 0 (waits for it a little).
    std::string request_number(std::size_t n)
    {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5); std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(5))) {
            std::lock_guard<std::mutex> guard(lock_);
            if (requests_.size() > n)
                return requests_[n];
        }
        return {};
    }

    bool connected() const { return connections_ > 0; }

private:
    bool wait_readable(int fd)
    {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        while (wait_readable(listener_)) {
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            ++connections_;
            if (how_ == ending::close_at_once) {
                close(client);
                continue;
            }
            std::string request = read_request(client);
            {
                std::lock_guard<std::mutex> guard(lock_);
                requests_.push_back(request);
            }
            if (how_ != ending::hold_silent)
                send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            // Held until the client goes away (or the server stops).
            if (how_ != ending::answer_and_close)
                while (wait_readable(client)) {
                    char byte;
                    if (recv(client, &byte, 1, MSG_PEEK) <= 0)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            close(client);
        }
    }

    std::string read_request(int client)
    {
        std::string text;
        char buffer[4096];
        while (wait_readable(client)) {
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            std::size_t end = text.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            std::size_t length = 0;
            std::size_t at = text.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::strtoul(text.c_str() + at + 16, nullptr, 10);
            if (text.size() >= end + 4 + length)
                break;
        }
        return text;
    }

    std::string reply_;
    ending how_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
