#pragma once

enum class message_box_icon { none, information, warning, error };

// A modal box with an OK button. Without a video device the text goes to standard error
// and the box counts as dismissed.
int show_message_box(const char* caption, const char* text, message_box_icon icon);
