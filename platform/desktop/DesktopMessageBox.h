#pragma once
// The desktop's message box. On a display it is a real dialog; without one (no DISPLAY or
// WAYLAND_DISPLAY, or Qt's offscreen platform) the message goes to stderr as
// "<caption>: <text>".

#include <string_view>

namespace desktop {

enum class MessageIcon { Error };

void MessageBox(std::string_view text, std::string_view caption, MessageIcon icon);

}  // namespace desktop
