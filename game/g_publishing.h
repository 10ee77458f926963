#pragma once

#include <cstddef>

class f_webrequest;

// Sends the finished course's score sheet to the score server as a form and writes the
// outcome into the course end screen's status line.
class g_publishing {
public:
    // "Publish score": a new request replaces one still running, whose answer is then
    // never read, so the status line ends with the outcome of the last press.
    static void start_publishing();
    // The request's completion notice; a notice of a request let go finds nothing to do.
    static void publishing_done();
    // Lets a running request go (the course end screen is closing).
    static void abandon();
    static bool running() { return request_ != nullptr; }

    // The form of the course just played into body (at most size - 1 characters);
    // false when it did not fit.
    static bool form_body(char* body, std::size_t size);
    // The player name as a form value: letters, digits and - _ . * as they are, a space
    // as +, every other byte as %XX.
    static bool encode_name(const char* name, char* out, std::size_t size);

private:
    static void show_status(int message, unsigned int colour);

    static f_webrequest* request_;
};
