#pragma once
// The window system of a real X11 display. No X11 type leaves this folder.
#include <memory>

#include "platform/window_system.h"

namespace plotvane {

// Null when no display can be opened ($DISPLAY unset or unreachable). Sets the screen's
// pixels per inch from the display: the Xft.dpi resource when set, else the server's resolution.
std::unique_ptr<TWindowSystem> CreateX11WindowSystem();

}  // namespace plotvane
