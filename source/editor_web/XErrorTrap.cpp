#include "XErrorTrap.h"
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

int ignoreError (Display*, XErrorEvent*) { return 0; }

// Xlib is whatever JUCE loaded at run time: the plug-in links none, so that a host without a
// display can still load it.
SetErrorHandler setErrorHandler()
{
    static const auto function = []() -> SetErrorHandler
    {
        void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")) : nullptr;
    }();
    return function;
}
} // namespace

XErrorTrap::XErrorTrap()
{
    if (const auto set = setErrorHandler())
        previousHandler = reinterpret_cast<void*> (set (ignoreError));
}

XErrorTrap::~XErrorTrap()
{
    if (const auto set = setErrorHandler())
        set (reinterpret_cast<ErrorHandler> (previousHandler));
}
