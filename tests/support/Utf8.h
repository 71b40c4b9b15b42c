// UTF-16 text from the platform as UTF-8, for test messages and comparisons
// that print readably.
#pragma once

#include <string>

std::string Utf8(const std::u16string& text);
