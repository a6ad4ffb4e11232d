#include "platform/sysutils.h"

namespace plotvane {

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::size_t Utf8Prefix(std::string_view s, std::size_t maxBytes) {
    if (maxBytes >= s.size()) return s.size();
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // s[n] continues a character
    return n;
}

std::string ExtractFileName(std::string_view path) {
    // A path written on another desktop uses '\' and a drive colon; ours uses '/'.
    const auto pos = path.find_last_of("/\\:");
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace plotvane
