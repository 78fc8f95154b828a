/*
 * Decides whether the web view may draw with the graphics processor, and applies that choice.
 * rendererOf makes a hidden 1×1 top-level window on the plug's screen, realizes a GL context on
 * it, reads the GL_RENDERER string and tears everything down again. isHardwareRenderer rejects an
 * empty name and any name naming a software rasteriser. allowed lets the environment variable
 * override that test, in either direction. choose puts these steps together, sets the view's
 * policy and logs the outcome.
 */
#include "GraphicsAcceleration.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>

namespace GraphicsAcceleration
{
namespace
{
std::string lowerCase (std::string_view text)
{
    std::string lower (text);
    // Each byte goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF, and bytes above 127 are negative where char is signed.
    std::transform (lower.begin(), lower.end(), lower.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return lower;
}
} // namespace

bool isHardwareRenderer (std::string_view renderer)
{
    if (renderer.empty())
        return false;
    const auto lower = lowerCase (renderer);
    // Matching is by substring on the lowered name, so "LLVMpipe (LLVM, 256 bits)" contains
    // "llvmpipe" and counts as software.
    for (const auto* software : { "llvmpipe", "softpipe", "swrast", "software" })
        if (lower.find (software) != std::string::npos)
            return false;
    return true;
}

bool allowed (std::string_view renderer, const char* setting)
{
    // An unset variable reads as empty and falls through to the renderer test. Case is ignored, so
    // "OFF" forbids, while any other value such as "yes" also falls through.
    const auto chosen = lowerCase (setting != nullptr ? setting : "");
    if (chosen == "off")
        return false;
    if (chosen == "on")
        return true;
    return isHardwareRenderer (renderer);
}

std::string rendererOf (GdkScreen* screen)
{
    if (screen == nullptr)
        return {};
    // A window of its own, never shown: a GL context on the plug's window would have GDK paint the
    // plug through GL.
    GdkWindowAttr attributes {};
    attributes.width = 1;
    attributes.height = 1;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    auto* window = gdk_window_new (gdk_screen_get_root_window (screen), &attributes, 0);
    if (window == nullptr)
        return {};
    GError* error = nullptr;
    auto* context = gdk_window_create_gl_context (window, &error);
    std::string renderer;
    // Creating the context and realizing it can each fail and set error; in either case renderer
    // stays empty, which the renderer test treats as no hardware.
    if (context != nullptr && gdk_gl_context_realize (context, &error))
    {
        gdk_gl_context_make_current (context);
        if (const auto* name = reinterpret_cast<const char*> (glGetString (GL_RENDERER)))
            renderer = name;
        // The context is released from being current before it is unreferenced below.
        gdk_gl_context_clear_current();
    }
    if (error != nullptr)
        g_error_free (error);
    if (context != nullptr)
        g_object_unref (context);
    gdk_window_destroy (window);
    return renderer;
}

void choose (GtkWidget* plug, WebKitWebView* view)
{
    const auto renderer = rendererOf (gtk_widget_get_screen (plug));
    const auto accelerate = allowed (renderer, std::getenv (variable));
    // On demand lets WebKit composite with GL only when a page needs it; never keeps all painting
    // on the processor.
    webkit_settings_set_hardware_acceleration_policy (webkit_web_view_get_settings (view), accelerate ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND
                                                                                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    std::fprintf (stderr, "marivelt-view: graphics acceleration %s (GL renderer: %s)\n", accelerate ? "on demand" : "off",
                  renderer.empty() ? "none" : renderer.c_str());
}
} // namespace GraphicsAcceleration
