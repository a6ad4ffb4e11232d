#pragma once
// The text form of property streams: "object Name: TClass ... end".
#include <string>
#include <string_view>

#include "platform/classes.h"

namespace plotvane {

// A malformed stream: the message names the line, the column and what was expected.
class EReadError : public Exception {
public:
    EReadError(int line, int column, const std::string& what);
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

private:
    int FLine, FColumn;
};

// Reads a stream into an existing root (a form reading its own stream): the root's class must
// be the stream's class or derive from it. Creates the nested components with the root as their
// owner, keeps every component in the loading state while reading, applies properties in stream
// order through their setters, resolves references and event handlers at the end, calls the
// root's AfterStreamRead, then Loaded on each component in creation order. On an error the
// components this read created are destroyed again (when a Loaded raises it, they are in place
// already and stay with the root).
void ReadComponentRes(std::string_view text, TComponent& root);

// Reads a stream whose root class is registered, creating the root with the given owner. On
// any error, a Loaded's included, the root and its tree are freed again.
TComponent* ReadComponent(std::string_view text, TComponent* owner = nullptr);

// Writes the component, the components it owns and their published properties, leaving out
// values equal to their declared defaults.
std::string WriteComponentRes(const TComponent& root);

}  // namespace plotvane
