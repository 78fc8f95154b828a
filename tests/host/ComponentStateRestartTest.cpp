#include "HostedModule.h"
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

// A host may hold a lock across setComponentState that its restartComponent takes too, so a restart
// asked for from inside the call hangs it. The test talks to the VST3 interfaces as such a host does.
namespace
{
using namespace Steinberg;

// Lives on the test's stack: counts references only because the interface asks for it.
class RestartRecorder final : public Vst::IComponentHandler
{
public:
    std::function<void (int32 flags)> onRestart;

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (onRestart)
            onRestart (flags);
        return kResultOk;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, FUnknown_iid) || FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler_iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

private:
    std::atomic<uint32> references { 1 };
};

template <typename Interface>
Interface* queried (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// The instrument's component and controller, made, initialised and connected as a host does.
struct ConnectedPlugin
{
    explicit ConnectedPlugin (IPluginFactory& factory)
    {
        for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory.createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        TUID controllerClass;
        if (component->getControllerClassId (controllerClass) != kResultOk
            || factory.createInstance (controllerClass, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller->initialize (nullptr) != kResultOk)
            return;
        componentPoint = queried<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerPoint = queried<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~ConnectedPlugin()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool connected() const { return componentPoint != nullptr && controllerPoint != nullptr; }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

// The module opened, the instrument made and connected in it, and the state it gave, for loading.
struct HostedInstrument
{
    HostedInstrument()
    {
        if (module.factory() != nullptr)
            plugin.emplace (*module.factory());
        stateTaken = plugin.has_value() && plugin->connected() && plugin->component->getState (&state) == kResultOk;
    }

    void loadState (ConnectedPlugin& into)
    {
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        into.controller->setComponentState (&state);
    }

    HostedModule module;
    std::optional<ConnectedPlugin> plugin;
    MemoryStream state;
    bool stateTaken = false;
};

// glibc fills memory with a pattern as it hands it out and as it is freed, so that a call into an
// object gone crashes at once instead of finding its old fields still there.
struct FreedMemoryFilled
{
    FreedMemoryFilled() { mallopt (M_PERTURB, 0xa5); }
    ~FreedMemoryFilled() { mallopt (M_PERTURB, 0); }
};
} // namespace

// Without a host's run loop the plug-in's message thread is one of its own: the first load comes from
// another thread and the restart must reach the host on the message thread; that restart then loads
// again from the message thread, as a host's UI thread does, and the next restart must come on a later
// turn of it, once the load has returned.
TEST (ComponentStateRestart, TheHostHearsOfNewValuesOnTheMessageThreadOnceTheLoadHasReturned)
{
    struct Restart
    {
        std::thread::id thread;
        bool duringLoad;
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Restart> restarts;
    std::atomic<bool> loading { false };
    // Outlives the plug-in, whose controller lets go of it when terminated.
    RestartRecorder recorder;
    HostedInstrument hosted;
    ASSERT_TRUE (hosted.stateTaken);
    auto& plugin = *hosted.plugin;

    const auto loadState = [&] {
        loading = true;
        hosted.loadState (plugin);
        loading = false;
    };
    recorder.onRestart = [&] (int32 flags) {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return;
        std::unique_lock lock (mutex);
        restarts.push_back ({ std::this_thread::get_id(), loading });
        const bool first = restarts.size() == 1;
        lock.unlock();
        if (first)
            loadState();
        arrived.notify_all();
    };
    ASSERT_EQ (plugin.controller->setComponentHandler (&recorder), kResultOk);

    loadState();
    std::unique_lock lock (mutex);
    const bool bothArrived = arrived.wait_for (lock, std::chrono::seconds (30), [&] { return restarts.size() >= 2; });
    const auto seen = restarts;
    lock.unlock();

    ASSERT_TRUE (bothArrived) << "restarts for new values within 30 s: " << seen.size();
    EXPECT_NE (seen[0].thread, std::this_thread::get_id()) << "the restart came on the thread that loaded, not the message thread";
    EXPECT_FALSE (seen[1].duringLoad) << "the restart came while setComponentState ran on the message thread";
    EXPECT_EQ (seen[1].thread, seen[0].thread) << "the restart came off the message thread";
}

// A host that loads a state and closes the plug-in in one turn of its message thread: the restart the
// load asked for goes with the controller, and the message thread lives on past the turn it would have
// had. One plug-in keeps that thread running and gives the test its turns on it through its restarts.
TEST (ComponentStateRestart, APlugInClosedInTheTurnThatLoadedItIsNotRestarted)
{
    const FreedMemoryFilled freedMemoryFilled;
    std::mutex mutex;
    std::condition_variable turnDone;
    int turns = 0;
    RestartRecorder turnGiver;
    // A restart delivered after the close would find this handler's pointer in the freed controller.
    RestartRecorder closedOnesHost;
    HostedInstrument keeper;
    ASSERT_TRUE (keeper.stateTaken);
    std::optional<ConnectedPlugin> closing (std::in_place, *keeper.module.factory());
    ASSERT_TRUE (closing->connected());

    turnGiver.onRestart = [&] (int32 flags) {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return;
        std::unique_lock lock (mutex);
        if (turns == 0)
        {
            lock.unlock();
            keeper.loadState (*closing);
            closing.reset();
            lock.lock();
        }
        ++turns;
        turnDone.notify_all();
    };
    ASSERT_EQ (closing->controller->setComponentHandler (&closedOnesHost), kResultOk);
    ASSERT_EQ (keeper.plugin->controller->setComponentHandler (&turnGiver), kResultOk);

    // The second turn is asked for once the first is over, so it comes after the closed one's restart.
    for (const int turn : { 1, 2 })
    {
        keeper.loadState (*keeper.plugin);
        std::unique_lock lock (mutex);
        ASSERT_TRUE (turnDone.wait_for (lock, std::chrono::seconds (30), [&] { return turns >= turn; }))
            << "message thread turn " << turn << " within 30 s";
    }
}
