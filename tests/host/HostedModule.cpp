/*
 * Opens the bundle's shared library with dlopen, looks up the three VST3 entry points, calls
 * ModuleEntry and takes the factory; the destructor undoes these steps in reverse order. Each
 * failure is reported to the running test and leaves the later members null, so the destructor
 * undoes only the steps that succeeded.
 */
#include "HostedModule.h"
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <dlfcn.h>

juce::File HostedModule::library()
{
    return HostedPlugin::bundle().getChildFile ("Contents/x86_64-linux/Tolvarin Marivelt Zaza.so");
}

HostedModule::HostedModule()
{
    // RTLD_NOW resolves every symbol at open time, so an unresolved one fails here rather than at
    // its first call; RTLD_LOCAL keeps the library's symbols out of later lookups.
    handle = dlopen (library().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return;
    }
    using EntryFunction = bool (*) (void*);
    using FactoryFunction = Steinberg::IPluginFactory* (*) ();
    auto moduleEntry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
    if (moduleEntry == nullptr || exit == nullptr || getFactory == nullptr)
    {
        ADD_FAILURE() << "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
        return;
    }
    if (! moduleEntry (handle))
    {
        ADD_FAILURE() << "ModuleEntry failed";
        return;
    }
    // Set only after ModuleEntry succeeded, so ModuleExit is called only for a module that was
    // entered.
    moduleExit = exit;
    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        ADD_FAILURE() << "GetPluginFactory gave no factory";
}

HostedModule::~HostedModule()
{
    // The factory's code lives in the library, so it must be released before ModuleExit and
    // dlclose.
    if (pluginFactory != nullptr)
        pluginFactory->release();
    if (moduleExit != nullptr)
    {
        EXPECT_TRUE (moduleExit()) << "ModuleExit failed";
    }
    if (handle != nullptr)
        dlclose (handle);
}
