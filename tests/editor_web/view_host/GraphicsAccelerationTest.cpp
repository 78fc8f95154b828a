// The web-view helper's choice of graphics acceleration, by the display's GL renderer and the
// variable that overrides it.

#include "editor_web/view_host/GraphicsAcceleration.h"
#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* renderer;
    const char* setting;
    bool allowed;
};

constexpr const char* radeon = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)";

const Case cases[] {
    { radeon, nullptr, true },
    { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, true },
    { "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", nullptr, true },
    { "llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, false },
    { "LLVMPIPE (LLVM 15.0.6, 128 bits)", nullptr, false },
    { "softpipe", nullptr, false },
    { "Mesa swrast", nullptr, false },
    { "Software Rasterizer", nullptr, false },
    { "", nullptr, false },
    // The variable: "off" for a broken driver, "on" whatever the renderer; anything else leaves the choice.
    { radeon, "off", false },
    { "llvmpipe (LLVM 15.0.6, 256 bits)", "on", true },
    { "", "on", true },
    { radeon, "", true },
    { "llvmpipe (LLVM 15.0.6, 256 bits)", "yes", false },
    { radeon, "OFF", false },
};
} // namespace

TEST (GraphicsAcceleration, OnlyAHardwareRendererOrTheVariableAllowsIt)
{
    for (const auto& [renderer, setting, allowed] : cases)
        EXPECT_EQ (GraphicsAcceleration::allowed (renderer, setting), allowed) << '"' << renderer << "\" with " << (setting ? setting : "no variable");
}

TEST (GraphicsAcceleration, NoWindowHasNoRenderer)
{
    EXPECT_EQ (GraphicsAcceleration::rendererOf (nullptr), "");
}
