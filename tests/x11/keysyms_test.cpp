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

}  // namespace
}  // namespace plotvane
