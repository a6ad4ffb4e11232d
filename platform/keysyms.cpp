#include "platform/keysyms.h"

#include "platform/messages.h"

namespace plotvane {

int VirtualKeyOfKeysym(unsigned long sym) {
    struct TKey {
        unsigned long Sym;
        int Key;
    };
    // The keys of the keyboard's editing and function block, with their twins on the keypad.
    static constexpr TKey kKeys[] = {
        {0xFF09, VK_TAB},    {0xFE20, VK_TAB},     {0xFF0D, VK_RETURN},  {0xFF8D, VK_RETURN},  {0xFF1B, VK_ESCAPE},
        {0xFF08, VK_BACK},   {0xFF50, VK_HOME},    {0xFF95, VK_HOME},    {0xFF57, VK_END},     {0xFF9C, VK_END},
        {0xFF55, VK_PRIOR},  {0xFF9A, VK_PRIOR},   {0xFF56, VK_NEXT},    {0xFF9B, VK_NEXT},    {0xFF63, VK_INSERT},
        {0xFF9E, VK_INSERT}, {0xFFFF, VK_DELETE},  {0xFF9F, VK_DELETE},  {0xFF51, VK_LEFT},    {0xFF96, VK_LEFT},
        {0xFF52, VK_UP},     {0xFF97, VK_UP},      {0xFF53, VK_RIGHT},   {0xFF98, VK_RIGHT},   {0xFF54, VK_DOWN},
        {0xFF99, VK_DOWN},   {0xFFE1, VK_SHIFT},   {0xFFE2, VK_SHIFT},   {0xFFE3, VK_CONTROL}, {0xFFE4, VK_CONTROL},
        {0xFFE9, VK_MENU},   {0xFFEA, VK_MENU},    {0xFFE7, VK_MENU},    {0xFFE8, VK_MENU},
    };
    for (const TKey& k : kKeys)
        if (k.Sym == sym) return k.Key;
    if (sym >= 'a' && sym <= 'z') return int(sym - 'a' + 'A');
    if (sym >= 'A' && sym <= 'Z') return int(sym);
    if (sym >= '0' && sym <= '9') return int(sym);
    if (sym >= 0xFFBE && sym <= 0xFFD5) return int(VK_F1 + (sym - 0xFFBE));  // F1 to F24
    return sym < 0x100 ? int(sym) : 0;  // Latin-1 symbols are their own code
}

char CharacterOfKeysym(unsigned long sym, bool control) {
    // Latin-1 symbols, and of the keyboard's own block those that stand for an ASCII code.
    const bool special = (sym >= 0xFF08 && sym <= 0xFF0B) || sym == 0xFF0D || sym == 0xFF1B || sym == 0xFF89 ||
                         sym == 0xFF8D || (sym >= 0xFFAA && sym <= 0xFFB9) || sym == 0xFFBD || sym == 0xFFFF;
    int c;
    if (sym == 0xFF80) c = ' ';  // the keypad's space
    else if (special) c = int(sym & 0x7F);
    else if (sym < 0x100) c = int(sym);
    else return 0;
    // Control makes the control codes of @ to ~ and a few digits, as X11's terminals expect.
    if (control) {
        if ((c >= '@' && c < 0x7F) || c == ' ') c &= 0x1F;
        else if (c == '2') c = 0;
        else if (c >= '3' && c <= '7') c -= '3' - 0x1B;
        else if (c == '8') c = 0x7F;
        else if (c == '/') c = '_' & 0x1F;
    }
    return char(c);
}

}  // namespace plotvane
