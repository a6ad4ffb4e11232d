#pragma once
// Key symbols as X11 numbers them, which GDK's key values share: the platform's virtual key of each,
// and the character each types.
namespace plotvane {

// The platform's virtual key of a key symbol; 0 for a key it has none for, so that an unknown
// function key is never taken for a letter (its low byte would be one).
int VirtualKeyOfKeysym(unsigned long sym);

// The Latin-1 character a key symbol types, with Control held or not, as X11 reads a key press
// (Ctrl+A is 0x01, Ctrl+8 is DEL, Return is CR, Tab stays Tab); 0 for a key that types none
// (Home, Shift+Tab, a symbol beyond Latin-1). An embedded control gets its keys' characters
// from here, so that they are the ones our own window sends.
char CharacterOfKeysym(unsigned long sym, bool control);

// Whether a typed character goes to the control as a character message besides its key: the
// printable ones, Tab and Return (not Escape, Backspace or the other control codes).
inline bool SendsCharacter(char c) { return static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\r'; }

}  // namespace plotvane
