#pragma once

enum class message_box_icon { none, information, warning, error };

// True when there is no screen to show a box on: SDL's dummy or offscreen video driver (tests,
// CI) or no display server at all.
bool message_boxes_headless();
// A modal box with an OK button. Without a video device the text goes to standard error
// and the box counts as dismissed.
int show_message_box(const char* caption, const char* text, message_box_icon icon);
// A modal box with two buttons; returns 1 for the first and 0 for the second (also the
// escape key). Without a video device, or when no box can be shown, the text goes to
// standard error and the answer is 0.
int show_question_box(const char* caption, const char* text, const char* first, const char* second);
