#pragma once
#include <string>
#include <string_view>

namespace plotvane {

// Case-insensitive ASCII comparison, as identifiers of the platform compare.
bool SameText(std::string_view a, std::string_view b);

// The length of the longest start of s, at most maxBytes long, that ends between UTF-8 characters.
std::size_t Utf8Prefix(std::string_view s, std::size_t maxBytes);

// The file-name part of a path: the text after the last '/', '\' or ':'.
std::string ExtractFileName(std::string_view path);

}  // namespace plotvane
