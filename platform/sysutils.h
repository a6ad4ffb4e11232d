#pragma once
#include <string>
#include <string_view>

namespace plotvane {

// Case-insensitive ASCII comparison, as identifiers of the platform compare.
bool SameText(std::string_view a, std::string_view b);

// The file-name part of a path: the text after the last '/', '\' or ':'.
std::string ExtractFileName(std::string_view path);

}  // namespace plotvane
