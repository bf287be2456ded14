#pragma once
// A VST2 effect around one VST3 class of the module's factory: the VST2 host sees an AEffect whose
// dispatcher, parameter and process calls are answered by the VST3 component, processor and controller.
// - Parameters: VST2 index i is the VST3 parameter at position i of the controller's list.
// - A value from the host (setParameter, a learned MIDI controller) goes lock-free into the next block's
//   parameter changes and is handed to the controller's setParamNormalized by FlushToController on the
//   message thread; edits the controller makes (performEdit) reach both the host and the next block.
// - Chunks are exactly the component's getState bytes; setChunk is setState.
// - The VST2 host sees every audio input bus as main input; the host context's name is "VST2 Wrapper".
// - The editor is the controller's VST3 view in the host's X11 window, with a frame of ours: a size the view
//   asks for reaches the host (audioMasterSizeWindow) on the host's editor thread, at once when asked there,
//   else at the host's next editor call (effEditIdle). Hosts may handle the size call only on their own UI
//   thread, which can be waiting for the view's thread at that moment.
// Products add their vendor requests, labels and editor rule by deriving (the hooks below).
//
// Thread: the dispatcher and Create on the host's main thread, except effProcessEvents and the process
// calls (audio thread) and setParameter/getParameter (any thread). The audio path never allocates or locks.
#include "platform/vst2/BlockData.h"
#include "platform/vst2/Vst2Interface.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <boost/lockfree/queue.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Velquin {
namespace Vst2 {

// What the host context answers to IHostApplication::getName.
extern const char* const kVst2WrapperName; // "VST2 Wrapper"

class Vst2Wrapper
{
public:
    struct Config
    {
        audioMasterCallback host = nullptr;
        Steinberg::IPluginFactory* factory = nullptr; // not kept
        Steinberg::TUID classId{};
        std::int32_t uniqueId = 0;
        // The title of the parameter the 128 programs select; empty: no programs.
        std::string programParameterTitle;
    };

    // Creates the VST3 object, initialises it with our host context and lays out the effect; null when the
    // class cannot be created or initialised. Init() runs last; the result is owned by the effect (effClose).
    template <class Wrapper>
    static AEffect* Create(const Config& config)
    {
        std::unique_ptr<Wrapper> owner(new Wrapper(config));
        Vst2Wrapper* wrapper = owner.get();
        if (!wrapper->Open(config) || !wrapper->Init())
        {
            wrapper->Close();
            return nullptr;
        }
        owner.release();
        return &wrapper->mEffect;
    }

    AEffect* GetEffect() { return &mEffect; }
    audioMasterCallback GetHostCallback() const { return mHost; }
    static Vst2Wrapper* FromEffect(AEffect* effect);

    // Hands the host's pending values to the controller. Thread: message.
    void FlushToController();
    // Re-reads every parameter value from the controller (after a state or when the controller says so).
    void RefreshValues();
    // Asks the controller's MIDI mapping again for every channel and controller.
    void RefreshMidiAssignments();

    std::int32_t GetParameterCount() const { return static_cast<std::int32_t>(mParams.size()); }
    Steinberg::Vst::ParamID GetParameterId(std::int32_t index) const;
    std::int32_t GetProgramParameterIndex() const { return mProgramIndex; }
    // What the host has been told about edits that the block path dropped (full tables).
    std::uint32_t GetDroppedChanges() const;

    // The dispatcher's answer; public for the static trampolines.
    VstIntPtr Dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt);
    void SetParameter(std::int32_t index, float value);
    float GetParameter(std::int32_t index) const;
    void ProcessReplacing(float** inputs, float** outputs, std::int32_t frames);
    Vst2Wrapper(const Vst2Wrapper&) = delete;
    Vst2Wrapper& operator=(const Vst2Wrapper&) = delete;

protected:
    explicit Vst2Wrapper(const Config& config);
    virtual ~Vst2Wrapper();

    // --- Hooks for products.
    // After the effect is laid out; false refuses the creation.
    virtual bool Init() { return true; }
    // Before the VST3 object is terminated and released (effClose, or a failed creation).
    virtual void BeforeTerminate() {}
    // The unit text of a parameter, at most 8 characters; the default copies the VST3 unit text.
    virtual void GetParameterLabel(std::int32_t index, char* label);
    // Requests of the host through effVendorSpecific; the default answers the VST3 class id request.
    virtual VstIntPtr VendorSpecific(std::int32_t index, VstIntPtr value, void* ptr, float opt);
    // Whether the host may open an editor: sets or clears the HasEditor flag.
    void SetHasEditor(bool hasEditor);
    // The host's answer to a capability query (audioMasterCanDo): 1 yes, -1 no, 0 unknown.
    VstIntPtr HostCanDo(const char* capability) const;

    Steinberg::Vst::IEditController* GetController() const { return mController; }
    Steinberg::Vst::IComponent* GetComponent() const { return mComponent; }

private:
    class HostContext;
    class EditorFrame;
    struct ParamRecord
    {
        Steinberg::Vst::ParamID id = 0;
        std::string title;
        std::string units;
        std::int32_t flags = 0;
        std::int32_t stepCount = 0;
    };
    struct Pending
    {
        std::int32_t index;
        float value;
    };
    struct MidiPoint
    {
        std::int32_t index;
        std::int32_t offset;
        float value;
    };
    static constexpr std::int32_t kMidiChannels = 16;
    static constexpr std::int32_t kMidiControllers = 130; // 128 CCs, aftertouch, pitch bend
    static constexpr std::int32_t kMaxEvents = 2048;
    static constexpr std::int32_t kMaxPendingValues = 4096;
    static constexpr std::int32_t kMaxBuses = 4;

    bool Open(const Config& config);
    void Close();
    void Terminate();
    void LayOutBuses();
    void Resume();
    void Suspend();
    VstIntPtr GetChunk(void** data);
    VstIntPtr SetChunk(const void* data, VstIntPtr size);
    VstIntPtr ProcessEvents(const VstEvents* events);
    void QueueForBlock(std::int32_t index, float value);
    void SetProgram(std::int32_t program);
    bool GetProgramName(std::int32_t program, char* name) const;
    VstIntPtr SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out);
    void FillProcessContext();
    VstIntPtr OpenEditor(void* window);
    void CloseEditor();
    // Takes the frame back from the view and lets the view go.
    void ReleaseView();
    VstIntPtr GetEditorRect(void** rect);
    // From the view, through its frame: the host's window takes the size the view wants.
    Steinberg::tresult ResizeEditor(Steinberg::IPlugView* view, const Steinberg::ViewRect& size);
    // Hands a size the view asked for off the editor thread to the host. Thread: the host's editor thread.
    void DeliverPendingResize();
    // Asks the host for the window size and, when it agrees, tells the view. Thread: the editor thread.
    bool SizeHostWindow(const Steinberg::ViewRect& size);
    std::int32_t IndexOf(Steinberg::Vst::ParamID id) const;
    // From the VST3 object's component handler.
    void OnBeginEdit(Steinberg::Vst::ParamID id);
    void OnPerformEdit(Steinberg::Vst::ParamID id, double value);
    void OnEndEdit(Steinberg::Vst::ParamID id);
    void OnRestart(std::int32_t flags);

    AEffect mEffect{};
    audioMasterCallback mHost = nullptr;
    Steinberg::TUID mClassId{};
    std::string mProgramTitle;
    std::string mEffectName;
    std::string mVendorName;
    std::unique_ptr<HostContext> mContext;
    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::Vst::IEditController* mController = nullptr;
    bool mSeparateController = false;
    bool mInitialized = false;

    std::vector<ParamRecord> mParams;
    std::unordered_map<Steinberg::Vst::ParamID, std::int32_t> mIndexOfId;
    std::unique_ptr<std::atomic<float>[]> mValues;
    std::unique_ptr<std::atomic<bool>[]> mDirty;
    std::atomic<bool> mAnyDirty{false};
    boost::lockfree::queue<Pending, boost::lockfree::fixed_sized<true>> mPending{kMaxPendingValues};
    std::atomic<std::uint32_t> mPendingDropped{0};
    std::array<std::array<std::atomic<std::int32_t>, kMidiControllers>, kMidiChannels> mMidiIndex{};
    std::int32_t mProgramIndex = -1;
    std::atomic<std::int32_t> mCurrentProgram{0};

    // Processing.
    double mSampleRate = 44100.0;
    std::int32_t mBlockSize = 1024;
    bool mActive = false;
    bool mProcessing = false;
    std::int32_t mInputBusCount = 0;
    std::int32_t mOutputBusCount = 0;
    std::array<std::int32_t, kMaxBuses> mInputChannels{};
    std::array<std::int32_t, kMaxBuses> mOutputChannels{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mInputBuffers{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mOutputBuffers{};
    Steinberg::Vst::ProcessContext mProcessContext{};
    BlockParameterChanges mChanges{4096};
    BlockEventList mEvents{kMaxEvents};
    std::vector<MidiPoint> mMidiPoints;
    std::int32_t mMidiPointCount = 0;

    // State: the bytes of the last getChunk, kept until the next call.
    std::vector<char> mChunk;

    // Editor (wrapped VST3 view).
    Steinberg::IPlugView* mView = nullptr;
    ERect mEditorRect{};
    std::unique_ptr<EditorFrame> mFrame;
    // The host's thread that opened the editor; under mResizeMutex.
    std::thread::id mEditorThread;
    // A size the view asked for on another thread, not yet handed to the host.
    std::mutex mResizeMutex;
    Steinberg::IPlugView* mFramedView = nullptr; // the view holding our frame; under mResizeMutex
    std::optional<Steinberg::ViewRect> mPendingResize;

    // Speaker arrangements handed to the host.
    std::vector<char> mArrangementStorage;
};

} // namespace Vst2
} // namespace Velquin
