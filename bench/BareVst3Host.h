#pragma once
// The least a VST3 host does with a bundle, without JUCE's hosting: load the module, read its factory, and per
// instance create the component, initialise it, get its edit controller (the component itself, else the class
// it names, initialised and connected both ways), read every parameter's info as a host's scan does, set up
// processing, activate and deactivate, and release it all. What an instance costs here is what the plug-in
// costs, apart from a host's own objects.
// Thread: the caller's (the host's user-interface thread); one module per process.
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace VelquinBench {

class BareHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        const char16_t text[] = u"bench_process";
        std::memcpy(name, text, sizeof(text));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        const bool known = Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IHostApplication::iid) ||
                           Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid);
        *object = known ? this : nullptr;
        return known ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The module of a bundle, loaded as a host loads it: its entry called on load, its exit at the end.
class BareModule
{
public:
    explicit BareModule(const std::string& bundle)
    {
        const std::filesystem::path folder = std::filesystem::path(bundle) / "Contents" / "x86_64-linux";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".so")
                mHandle = dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!mHandle)
        {
            std::cerr << "bench_process: no loadable module in " << folder << '\n';
            return;
        }
        using Entry = bool (*)(void*);
        if (auto entry = reinterpret_cast<Entry>(dlsym(mHandle, "ModuleEntry")); entry && !entry(mHandle))
            return;
        mEntered = true;
        using GetFactory = Steinberg::IPluginFactory* (*)();
        if (auto get = reinterpret_cast<GetFactory>(dlsym(mHandle, "GetPluginFactory")))
            mFactory = get();
        if (!mFactory)
            return;
        for (Steinberg::int32 i = 0; i < mFactory->countClasses(); ++i)
        {
            Steinberg::PClassInfo info{};
            if (mFactory->getClassInfo(i, &info) == Steinberg::kResultOk &&
                std::strcmp(info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy(mClass, info.cid, sizeof(mClass));
                mHasClass = true;
                break;
            }
        }
    }
    ~BareModule()
    {
        if (mFactory)
            mFactory->release();
        using Exit = bool (*)();
        if (mEntered)
            if (auto exit = reinterpret_cast<Exit>(dlsym(mHandle, "ModuleExit")))
                exit();
        // Left loaded, as a host leaves a module until it quits: threads of its own may still be winding down.
    }
    BareModule(const BareModule&) = delete;
    BareModule& operator=(const BareModule&) = delete;

    bool Ready() const { return mFactory && mHasClass; }
    Steinberg::IPluginFactory& Factory() const { return *mFactory; }
    const Steinberg::TUID& ClassId() const { return mClass; }

private:
    void* mHandle = nullptr;
    bool mEntered = false;
    Steinberg::IPluginFactory* mFactory = nullptr;
    Steinberg::TUID mClass{};
    bool mHasClass = false;
};

// One instance, set up as a host sets it up after creating it, released at destruction.
class BareInstance
{
public:
    // Without readParameterInfos the host reads no parameter's info (a host that shows none yet).
    explicit BareInstance(BareModule& module, bool readParameterInfos = true)
    {
        void* object = nullptr;
        if (module.Factory().createInstance(module.ClassId(), Steinberg::Vst::IComponent::iid, &object) !=
                Steinberg::kResultOk ||
            !object)
            return;
        mComponent = static_cast<Steinberg::Vst::IComponent*>(object);
        const auto initializeStart = std::chrono::steady_clock::now();
        const Steinberg::tresult initialized = mComponent->initialize(&mHost);
        mInitializeMicroseconds = MicrosecondsSince(initializeStart);
        if (initialized != Steinberg::kResultOk)
            return;
        mComponentInitialized = true;
        if (mComponent->queryInterface(Steinberg::Vst::IEditController::iid, &object) == Steinberg::kResultOk)
            mController = static_cast<Steinberg::Vst::IEditController*>(object);
        else
        {
            Steinberg::TUID controllerClass{};
            if (mComponent->getControllerClassId(controllerClass) != Steinberg::kResultOk ||
                module.Factory().createInstance(controllerClass, Steinberg::Vst::IEditController::iid, &object) !=
                    Steinberg::kResultOk ||
                !object)
                return;
            mController = static_cast<Steinberg::Vst::IEditController*>(object);
            mSeparate = true;
            const auto controllerStart = std::chrono::steady_clock::now();
            const Steinberg::tresult controllerInitialized = mController->initialize(&mHost);
            mInitializeMicroseconds += MicrosecondsSince(controllerStart);
            if (controllerInitialized != Steinberg::kResultOk)
                return;
            Connect();
        }
        if (readParameterInfos)
            ReadParameters();
        if (mComponent->queryInterface(Steinberg::Vst::IAudioProcessor::iid, &object) == Steinberg::kResultOk)
        {
            mProcessor = static_cast<Steinberg::Vst::IAudioProcessor*>(object);
            Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 48000.0};
            mProcessor->setupProcessing(setup);
            mActive = mComponent->setActive(true) == Steinberg::kResultOk;
        }
        mReady = true;
    }

    ~BareInstance()
    {
        if (mActive)
            mComponent->setActive(false);
        if (mProcessor)
            mProcessor->release();
        if (mComponentPoint && mControllerPoint)
        {
            mComponentPoint->disconnect(mControllerPoint);
            mControllerPoint->disconnect(mComponentPoint);
        }
        if (mComponentPoint)
            mComponentPoint->release();
        if (mControllerPoint)
            mControllerPoint->release();
        if (mController)
        {
            if (mSeparate)
                mController->terminate();
            mController->release();
        }
        if (mComponent)
        {
            if (mComponentInitialized)
                mComponent->terminate();
            mComponent->release();
        }
    }
    BareInstance(const BareInstance&) = delete;
    BareInstance& operator=(const BareInstance&) = delete;

    bool Ready() const { return mReady; }
    // The length of the titles read, so that the reads are not optimised away.
    int TitleLength() const { return mTitleLength; }
    // What the component's initialize took (and the separate controller's), in microseconds.
    double InitializeMicroseconds() const { return mInitializeMicroseconds; }

private:
    static double MicrosecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }

    void Connect()
    {
        void* object = nullptr;
        if (mComponent->queryInterface(Steinberg::Vst::IConnectionPoint::iid, &object) == Steinberg::kResultOk)
            mComponentPoint = static_cast<Steinberg::Vst::IConnectionPoint*>(object);
        if (mController->queryInterface(Steinberg::Vst::IConnectionPoint::iid, &object) == Steinberg::kResultOk)
            mControllerPoint = static_cast<Steinberg::Vst::IConnectionPoint*>(object);
        if (mComponentPoint && mControllerPoint)
        {
            mComponentPoint->connect(mControllerPoint);
            mControllerPoint->connect(mComponentPoint);
        }
    }

    void ReadParameters()
    {
        const Steinberg::int32 count = mController->getParameterCount();
        for (Steinberg::int32 i = 0; i < count; ++i)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (mController->getParameterInfo(i, info) != Steinberg::kResultOk)
                continue;
            for (const Steinberg::Vst::TChar* c = info.title; *c; ++c)
                ++mTitleLength;
        }
    }

    BareHostApplication mHost;
    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IEditController* mController = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::Vst::IConnectionPoint* mComponentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* mControllerPoint = nullptr;
    bool mComponentInitialized = false;
    bool mSeparate = false;
    bool mActive = false;
    bool mReady = false;
    int mTitleLength = 0;
    double mInitializeMicroseconds = 0.0;
};

} // namespace VelquinBench
