// The check of an input field of the properties dialog with the error box a bad field shows.
#pragma once

#include "field_reader.hpp"
#include "window_system.hpp"
#include "windows1251.hpp"

#include <string_view>

namespace nerlo {

// The text of the box that reports a bad field (Windows-1251, NUL-terminated).
inline constexpr const char* inputErrorMessage = windows1251<"Ошибка ввода или превышение пределов">.data();

// checkFieldValue, and on failure the error box "Ошибка ввода или превышение пределов" captioned with the
// label, owned by the window that has the focus; returns after the user has dismissed it.
bool validateField(WindowSystem& ws, std::string_view text, float lower, float upper, float& value,
                   const char* label);

} // namespace nerlo
