#pragma once
#include <exception>
#include <string>

namespace plotvane {

// The platform's base exception: one message, nothing else.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }

private:
    std::string FMessage;
};

// A picture file that cannot be read, or a graphics resource that cannot be made.
class EInvalidGraphic : public Exception { using Exception::Exception; };
// A font that cannot be found or rasterised.
class EFontError : public Exception { using Exception::Exception; };
// A value that cannot be converted (dates out of range, NaN).
class EConvertError : public Exception { using Exception::Exception; };

}  // namespace plotvane
