#pragma once

// While one lives, X protocol errors are swallowed. Letting go of an embedded window whose owner
// already destroyed it (a helper that died) fails at the X server by nature, and Xlib's default
// handler, which a plug-in's host may keep, would end the whole process for it.
class XErrorTrap
{
public:
    XErrorTrap();
    ~XErrorTrap();

    XErrorTrap (const XErrorTrap&) = delete;
    XErrorTrap& operator= (const XErrorTrap&) = delete;

private:
    void* previousHandler = nullptr;
};
