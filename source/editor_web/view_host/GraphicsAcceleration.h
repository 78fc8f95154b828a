#pragma once

#include <gtk/gtk.h>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

// Whether the web view may draw with the graphics processor. Only a hardware GL renderer earns it: on
// a software one (or none) WebKit's compositing costs more than its own painting. The variable set to
// "off" forbids it, for a broken driver; set to "on" it allows it whatever the renderer.
namespace GraphicsAcceleration
{
constexpr const char* variable = "MARIVELT_VIEW_ACCELERATION";

bool isHardwareRenderer (std::string_view renderer);
bool allowed (std::string_view renderer, const char* setting);

// The GL renderer that draws on the screen, or nothing where GL cannot be had there.
std::string rendererOf (GdkScreen* screen);

// Sets the view's policy from the renderer of the plug's screen and says so on the error stream.
void choose (GtkWidget* plug, WebKitWebView* view);
} // namespace GraphicsAcceleration
