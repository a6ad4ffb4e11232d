#pragma once
// Key symbols as X11 numbers them, which GDK's key values share: the platform's virtual key of each.
namespace plotvane {

// The platform's virtual key of a key symbol; 0 for a key it has none for, so that an unknown
// function key is never taken for a letter (its low byte would be one).
int VirtualKeyOfKeysym(unsigned long sym);

}  // namespace plotvane
