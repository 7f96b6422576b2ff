#pragma once
// Inside the framework: the text of any window, whatever widget shows it.
#include <string>

#include "platform/framework/qt/Types.h"

namespace handheld {
std::u16string GetWidgetText(HWND hwnd);
void SetWidgetText(HWND hwnd, const char16_t* text);
}  // namespace handheld
