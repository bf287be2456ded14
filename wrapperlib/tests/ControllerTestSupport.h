#pragma once
// Controllers in tests: a private HOME with the product's description in a resources folder, fresh
// process-wide descriptor tables for each test, a component handler and a host application that record
// what the controller tells the host, and helpers to wait for the message thread.
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "DescriptionTestSupport.h"
#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "basictools/HostDetection.h"
#include "basictools/ProductTable.h"
#include "wrapperlib/src/VST3/MessageThreadDrainer.h"
#include "wrapperlib/src/VelquinProcessor/ProcessorDescriptors.h"

#include "pluginterfaces/vst/ivsthostapplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Velquin::Testing {

// The controller with its protected parts in reach.
class TestController : public WrapperLib::BaseController
{
public:
    using BaseController::ForEachFollowedParamId;
    using BaseController::mInitialPreset;
    using BaseController::mPlugView;
    using BaseController::mSlots;
    using BaseController::mHostState;
    using BaseController::mOutputMidiManager;
    using BaseController::EnginePush;
    using BaseController::PushToEngine;

    // The host kind the controller sees: the test executable is no host it knows.
    int mHostKind = WrapperLib::kHostUnknown;
    int GetHostKind() const override { return mHostKind; }
};

// What a host's component handler receives.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    struct Edit
    {
        char mKind; // 'b' begin, 'p' perform, 'e' end
        Steinberg::Vst::ParamID mId;
        double mValue;
        std::thread::id mThread;
    };

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override { return Add('b', id, 0.0); }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override
    {
        return Add('p', id, value);
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return Add('e', id, 0.0); }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRestarts.push_back(flags);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IComponentHandler::iid, Steinberg::Vst::IComponentHandler)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives on the test's stack: references are not counted.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    std::vector<Edit> Edits()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEdits;
    }
    std::vector<Steinberg::int32> Restarts()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRestarts;
    }

private:
    Steinberg::tresult Add(char kind, Steinberg::Vst::ParamID id, double value)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEdits.push_back({kind, id, value, std::this_thread::get_id()});
        return Steinberg::kResultOk;
    }
    std::mutex mMutex;
    std::vector<Edit> mEdits;
    std::vector<Steinberg::int32> mRestarts;
};

// A host context that names its application.
class TestHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    explicit TestHostApplication(std::u16string name) : mName(std::move(name)) {}
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        const std::size_t n = std::min<std::size_t>(mName.size(), 127);
        std::copy(mName.begin(), mName.begin() + static_cast<std::ptrdiff_t>(n), name);
        name[n] = 0;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    std::u16string mName;
};

// Every notification of the parameters it follows: id, value, origin and the notifying thread.
class RecordingParamListener : public IParamListener
{
public:
    struct Notification
    {
        std::uint32_t mId;
        ParamValue mValue;
        std::int32_t mOrigin;
        std::thread::id mThread;
    };
    void ParamChangedNotification(std::uint32_t id, const ParamValue& value, std::int32_t origin) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mNotifications.push_back({id, value, origin, std::this_thread::get_id()});
    }
    std::vector<Notification> Notifications()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mNotifications;
    }

private:
    std::mutex mMutex;
    std::vector<Notification> mNotifications;
};

// A factory preset file of the product, as the build writes them.
inline std::string FactoryPresetPath(const std::string& pack, const std::string& name)
{
    return std::string(VELQUIN_BINARY_DIR) + "/tools/make-factory-presets/presets/" + kCurrentProductDisplayName +
           "/Factory/" + pack + "/" + name;
}

// Waits until the message thread has handled everything posted before; false on a time-out.
inline bool FlushMessageThread()
{
    juce::WaitableEvent done;
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return true;
    // Values hopped over from other threads before this call are applied too.
    juce::MessageManager::callAsync([&done] {
        WrapperLib::MessageThreadDrainer::WakeAllNow();
        done.signal();
    });
    return done.wait(10000);
}

// The thread the message thread runs on.
inline std::thread::id MessageThreadId()
{
    std::thread::id id;
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        id = std::this_thread::get_id();
        done.signal();
    });
    done.wait(10000);
    return id;
}

class ControllerTest : public ::testing::Test
{
protected:
    static constexpr const char* kDefaultLog = "LogInRelease 1\ngui notice\ninit error\nexit debug\ninternal notice\n"
                                               "description notice\nparameters info\nmessage debug\npreset debug\n";

    void SetUp() override
    {
        WrapperLib::ProcessorDescriptors::Destroy();
        WrapperLib::InstrumentParamDescArray::Destroy();
        mLog = std::make_unique<LogCapture>(kDefaultLog);
        mResources = mEnv.MakeDir("product/resources");
        Resources::Instance().SetResourcesFolder(mResources);
        std::filesystem::copy_file(std::string(VELQUIN_SOURCE_DIR) + "/resources/TESSARIN-Q.xml",
                                   mResources + "/TESSARIN-Q.xml");
        // The description names its engine folder under the program-data folder.
        const std::string engines = mEnv.MakeDir("home/.local/share/Velquin/Engines");
        std::filesystem::copy_file(VELQUIN_STANDIN_ENGINE_PATH, engines + "/TessarinQEngine.so");
    }

    void TearDown() override
    {
        mControllers.clear();
        Resources::Instance().SetResourcesFolder(std::string());
        mLog.reset();
        WrapperLib::ProcessorDescriptors::Destroy();
        WrapperLib::InstrumentParamDescArray::Destroy();
    }

    // Captures the log afresh: the default channels plus lines of "<channel> <level>".
    void CaptureLog(const std::string& extraChannels = std::string())
    {
        // The plug-in's message thread logs from its timers: swap the log while it is held.
        const WrapperLib::ScopedMessageThreadAccess access;
        mLog.reset();
        mLog = std::make_unique<LogCapture>(std::string(kDefaultLog) + extraChannels);
    }

    // Replaces the product's description with one of these host and internal parameters.
    void WriteProductDescription(const std::string& vst, const std::string& internal = std::string())
    {
        mEnv.WriteFile("product/resources/TESSARIN-Q.xml", Velquin::Testing::Description(vst, internal));
    }

    // A controller that looks for the product's files under baseName (the module name of the bundle).
    TestController& Create(const std::string& baseName = "TESSARIN-Q")
    {
        Resources::Instance().SetResourcesFolder(mResources);
        mControllers.push_back(std::unique_ptr<TestController, Releaser>(new TestController));
        mControllers.back()->SetDescriptionFiles(baseName);
        return *mControllers.back();
    }

    // Created and initialised; fails the test when initialize refuses.
    TestController& CreateInitialized(Steinberg::FUnknown* context = nullptr)
    {
        TestController& controller = Create();
        EXPECT_EQ(controller.initialize(context), Steinberg::kResultOk) << AllLog();
        return controller;
    }

    void Destroy(TestController& controller)
    {
        for (auto it = mControllers.begin(); it != mControllers.end(); ++it)
            if (it->get() == &controller)
            {
                mControllers.erase(it);
                return;
            }
    }

    // The global id of a parameter of slot 0 by its name; -1 when absent.
    static std::int32_t IdOf(const WrapperLib::BaseController& controller, const std::string& name)
    {
        std::int32_t inSlotId = -1;
        if (!controller.GetParamDescProxy().GetParamIdFromName(0, name, inSlotId))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId)));
    }

    std::string AllLog() const
    {
        std::string all;
        for (const std::string& line : mLog->Lines())
            all += line;
        return all;
    }

    std::size_t CountLog(const std::string& fragment) const { return mLog->Matching(fragment).size(); }

    struct Releaser
    {
        void operator()(TestController* controller) const
        {
            if (controller->IsReady())
                controller->terminate();
            controller->release();
        }
    };

    TestEnv mEnv;
    std::unique_ptr<LogCapture> mLog;
    std::string mResources;
    std::vector<std::unique_ptr<TestController, Releaser>> mControllers;
};

} // namespace Velquin::Testing
