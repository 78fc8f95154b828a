/*
 * Loads libjack by hand, mutes its error and info printing, and keeps its client open and close
 * calls, which serverIsRunning uses to knock on the server. If the library or either call cannot
 * be found, the probe simply answers false.
 */
#include "JackServerProbe.h"

#include <dlfcn.h>
#include <initializer_list>

namespace
{
    // Handler given to libjack that discards each message it is handed.
    void dropMessage (const char*) {}

    template <typename Function>
    Function find (void* library, const char* name)
    {
        return reinterpret_cast<Function> (dlsym (library, name));
    }
}

JackServerProbe::JackServerProbe()
{
    // The names JUCE loads, so that both reach the same library and its one set of message handlers.
    for (const auto* name : { "libjack.so.0", "libjack.so" })
        if ((library = dlopen (name, RTLD_LAZY)) != nullptr)
            break;

    if (library == nullptr)
        return;

    // Each setter is looked up on its own; a missing one is skipped, and the other still gets the
    // handler.
    for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
        if (const auto set = find<decltype (&jack_set_error_function)> (library, setter))
            set (dropMessage);

    openClient = find<decltype (openClient)> (library, "jack_client_open");
    closeClient = find<decltype (closeClient)> (library, "jack_client_close");
}

JackServerProbe::~JackServerProbe()
{
    if (library != nullptr)
        dlclose (library);
}

bool JackServerProbe::serverIsRunning() const
{
    if (openClient == nullptr || closeClient == nullptr)
        return false;

    jack_status_t status {};
    // JackNoStartServer keeps this open from launching a server, so a null client means none
    // answered.
    auto* client = openClient (JucePlugin_Name " probe", JackNoStartServer, &status);
    if (client == nullptr)
        return false;

    closeClient (client);
    return true;
}
