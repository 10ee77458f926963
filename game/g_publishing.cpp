/*
 * Posts the finished course to the score server and reports the outcome in the course-end status
 * line. At most one request is kept in request_. start_publishing lets any earlier one go, then
 * connects, builds the form and sends it. publishing_done reads the reply once the request has
 * finished, deletes the request and sets the status text and colour.
 */
#include "g_publishing.h"

#include <cstdio>
#include <cstring>

#include "f_display.h"
#include "f_message.h"
#include "f_webrequest.h"
#include "f_window.h"
#include "f_window_button.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_course_end.h"
#include "g_game.h"
#include "g_settings.h"
#include "g_texts.h"

f_webrequest* g_publishing::request_ = nullptr;

namespace {

constexpr char score_path[] = "/brindlemoor_score.php";
// The form never runs longer: the server refuses longer ones.
constexpr std::size_t longest_body = 1023;
constexpr unsigned int colour_good = 0xFFFFFF;
constexpr unsigned int colour_bad = 0xFF9696;
constexpr unsigned int colour_busy = 0x9696FF;

} // namespace

bool g_publishing::encode_name(const char* name, char* out, std::size_t size)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        unsigned char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '*';
        // A space becomes a single '+', and any other unlisted byte becomes three characters, for
        // example '!' becomes %21.
        std::size_t need = plain || c == ' ' ? 1 : 3;
        // Uses >= rather than > so that one place is always left for the terminating zero.
        if (n + need >= size)
            return false;
        if (plain) {
            out[n++] = static_cast<char>(c);
        } else if (c == ' ') {
            out[n++] = '+';
        } else {
            out[n++] = '%';
            // High four bits, then low four bits, as uppercase hex.
            out[n++] = hex[c >> 4];
            out[n++] = hex[c & 15];
        }
    }
    out[n] = 0;
    return true;
}

bool g_publishing::form_body(char* body, std::size_t size)
{
    // Three characters per byte covers a name in which every byte needs %XX.
    char name[3 * sizeof player_name];
    if (!encode_name(player_name, name, sizeof name))
        return false;
    const int* s = game_course.stroke_table;
    // course_b is sent as course 2, and every other course as 1.
    int course = game_course.course == g_course::course_b ? 2 : 1;
    int written = std::snprintf(
        body, size,
        "player=%s&mode=%d&course=%d&hole1=%d&hole2=%d&hole3=%d&hole4=%d&hole5=%d&hole6=%d&hole7=%d&hole8=%d"
        "&hole9=%d&hole10=%d&hole11=%d&hole12=%d&hole13=%d&hole14=%d&hole15=%d&hole16=%d&hole17=%d&hole18=%d",
        name, game_course.play_mode, course, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11],
        s[12], s[13], s[14], s[15], s[16], s[17]);
    // snprintf returns the length it wanted, so a value of size or more means the form was cut
    // short and is rejected.
    return written > 0 && static_cast<std::size_t>(written) < size;
}

void g_publishing::show_status(int message, unsigned int colour)
{
    f_window_text* status = g_course_end::status();
    if (status == nullptr)
        return;
    status->set_text_colour(colour);
    // The text for a published score has the server address filled in.
    if (message == text_published_at)
        status->set_text_format(message_text(text_published_at), game_settings->score_server);
    else
        status->set_text(message_text(message));
}

void g_publishing::start_publishing()
{
    // Dropping the earlier request first means its completion notice later finds a different,
    // unfinished request and does nothing.
    abandon();
    request_ = new f_webrequest(game_display, app_score_request_finished);
    char body[longest_body + 1];
    // The conditions are checked in order: the form is only built once the connection succeeds,
    // and any failure leaves no request behind.
    if (request_->connect(game_settings->score_server) != 0 || !form_body(body, sizeof body) ||
        request_->send_request(verb_post, score_path, body) != 0) {
        abandon();
        show_status(text_no_connection, colour_bad);
        return;
    }
    show_status(text_publishing, colour_busy);
}

void g_publishing::publishing_done()
{
    // A notice that was on its way when its request was replaced: the request running now
    // has not ended yet and sends its own.
    if (request_ == nullptr || !request_->finished())
        return;
    char* reply = nullptr;
    int length = 0;
    // The reply is read before abandon deletes the request. The buffer is then freed here with
    // delete[].
    int result = request_->read_response(&reply, &length);
    abandon();
    int message = text_send_failed;
    // Only a reply starting with '!' and followed by a code counts. Codes 0, 2 and 3 choose the
    // message, and anything else, including a failed read, shows text_send_failed.
    if (result == 0 && reply[0] == '!' && reply[1] != 0) {
        switch (reply[1]) {
        case '0': message = text_published_at; break;
        case '2': message = text_server_failure; break;
        case '3': message = text_invalid_request; break;
        default: break;
        }
    }
    // Once the score is published, the publish button is disabled so the same sheet is not sent
    // again.
    delete[] reply;
    if (message == text_published_at) {
        show_status(message, colour_good);
        if (f_window_button* button = g_course_end::publish_button())
            button->set_state(state_disabled);
    } else {
        show_status(message, colour_bad);
    }
}

void g_publishing::abandon()
{
    if (request_ == nullptr)
        return;
    // The client lets go of a request still under way; its worker never touches it again.
    request_->disconnect();
    delete request_;
    request_ = nullptr;
}
