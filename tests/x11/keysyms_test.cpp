// The virtual keys of key symbols, against X11's own names for the symbols (GDK's key values are
// the same numbers).
#include <gtest/gtest.h>

#include "platform/keysyms.h"
#include "platform/messages.h"

#include <X11/keysym.h>

namespace plotvane {
namespace {

TEST(Keysyms, VirtualKeys) {
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Tab), VK_TAB);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_ISO_Left_Tab), VK_TAB);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Enter), VK_RETURN);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Escape), VK_ESCAPE);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_BackSpace), VK_BACK);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Home), VK_HOME);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_End), VK_END);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Prior), VK_PRIOR);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Next), VK_NEXT);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Delete), VK_DELETE);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Insert), VK_INSERT);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Left), VK_LEFT);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Down), VK_DOWN);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Shift_R), VK_SHIFT);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Control_L), VK_CONTROL);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Meta_L), VK_MENU);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_a), 'A');
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Z), 'Z');
    EXPECT_EQ(VirtualKeyOfKeysym(XK_7), '7');
    EXPECT_EQ(VirtualKeyOfKeysym(XK_F1), VK_F1);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_F24), VK_F1 + 23);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_F24 + 1), 0);  // beyond the function keys: none, not a letter
    EXPECT_EQ(VirtualKeyOfKeysym(XK_question), '?');
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Greek_alpha), 0);
}

// The characters as X11's own key translation gives them (XLookupString, read on a server).
TEST(Keysyms, Characters) {
    struct TCase {
        unsigned long Sym;
        bool Control;
        int Char;
    };
    const TCase cases[] = {
        {XK_a, false, 'a'},        {XK_A, false, 'A'},         {XK_a, true, 0x01},       {XK_space, true, 0},
        {XK_bracketleft, true, 0x1B}, {XK_2, true, 0},         {XK_8, true, 0x7F},       {XK_1, true, '1'},
        {XK_slash, true, 0x1F},    {XK_minus, true, '-'},      {XK_Tab, false, '\t'},    {XK_Tab, true, '\t'},
        {XK_Return, true, '\r'},   {XK_KP_Enter, false, '\r'}, {XK_Escape, false, 0x1B}, {XK_BackSpace, true, 0x08},
        {XK_Delete, false, 0x7F},  {XK_KP_Add, false, '+'},    {XK_KP_Space, false, ' '}, {XK_ISO_Left_Tab, false, 0},
        {XK_KP_Delete, false, 0},  {XK_Home, false, 0},        {XK_eacute, false, 0xE9}, {XK_Greek_alpha, false, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(CharacterOfKeysym(c.Sym, c.Control)), c.Char) << std::hex << c.Sym << " " << c.Control;
    // Which go on as characters: the printable ones, Tab and Return.
    EXPECT_TRUE(SendsCharacter('a'));
    EXPECT_TRUE(SendsCharacter('\t'));
    EXPECT_TRUE(SendsCharacter('\r'));
    EXPECT_TRUE(SendsCharacter(char(0x7F)));
    EXPECT_TRUE(SendsCharacter(char(0xE9)));
    EXPECT_FALSE(SendsCharacter(0x1B));
    EXPECT_FALSE(SendsCharacter(0x08));
    EXPECT_FALSE(SendsCharacter(0x01));
}

}  // namespace
}  // namespace plotvane
