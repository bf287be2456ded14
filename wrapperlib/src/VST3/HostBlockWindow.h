#pragma once
// A window of samples [start, start + length) of one host block, seen as a block of its own: the audio
// buffers start at the window, the input parameter changes and events are those that fall inside it with
// their offsets made relative to it, output events are moved back to block offsets, and the transport
// position is advanced to the window's first sample. The engine path takes at most 4096 samples per
// call; longer host blocks are run through it window by window.
//
// Thread: audio. Nothing here allocates: every table is a fixed member, so one object is created up
// front and reused for every block. It lives in zero pages of its own, so the tables cost resident memory
// only as far as blocks reach into them: queue views are built on first use, event indexes left unset.
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Velquin {
namespace WrapperLib {

// Views live inside their owner: references are not counted.
#define VELQUIN_WINDOW_FUNKNOWN                                                                             \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) SMTG_OVERRIDE           \
    {                                                                                                       \
        *obj = nullptr;                                                                                     \
        return Steinberg::kNoInterface;                                                                     \
    }                                                                                                       \
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }                                       \
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

class HostBlockWindow
{
public:
    static constexpr std::int32_t kMaxBuses = 4;
    static constexpr std::int32_t kMaxChannels = 8;
    static constexpr std::int32_t kMaxParamQueues = 1024;
    static constexpr std::int32_t kMaxEvents = 4096;

    HostBlockWindow();
    HostBlockWindow(const HostBlockWindow&) = delete;
    // Fresh pages from the system (not the heap, whose blocks earlier owners wrote all over); throws
    // std::bad_alloc without them. Not on the audio thread.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* object, std::size_t bytes);
    HostBlockWindow& operator=(const HostBlockWindow&) = delete;

    // Fills `window` as the view of `block` for [start, start + length). The view stays valid until the
    // next call and while `block` is alive. Buses or channels beyond the fixed tables are left out.
    void Select(Steinberg::Vst::ProcessData& block, std::int32_t start, std::int32_t length,
                Steinberg::Vst::ProcessData& window);

private:
    // Points of one queue inside the window; the host gives them in offset order.
    class QueueWindow final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        void Select(Steinberg::Vst::IParamValueQueue* source, std::int32_t start, std::int32_t end);
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE;
        Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32&) SMTG_OVERRIDE;
        VELQUIN_WINDOW_FUNKNOWN

    private:
        Steinberg::Vst::IParamValueQueue* mSource = nullptr;
        std::int32_t mFirst = 0;
        std::int32_t mCount = 0;
        std::int32_t mStart = 0;
    };

    class ChangesWindow : public Steinberg::Vst::IParameterChanges
    {
    public:
        void Select(Steinberg::Vst::IParameterChanges* source, std::int32_t start, std::int32_t end);
        Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) SMTG_OVERRIDE;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                      Steinberg::int32& index) SMTG_OVERRIDE;
        VELQUIN_WINDOW_FUNKNOWN

        ~ChangesWindow();

    private:
        // The view at `index`, built when first reached (a placement, no allocation).
        QueueWindow& QueueAt(std::int32_t index);

        alignas(QueueWindow) unsigned char mQueueBytes[sizeof(QueueWindow) * kMaxParamQueues];
        std::int32_t mBuilt = 0;
        std::int32_t mCount = 0;
    };

    // Input events inside the window, and output events passed on at block offsets.
    class EventsWindow : public Steinberg::Vst::IEventList
    {
    public:
        void SelectInput(Steinberg::Vst::IEventList* source, std::int32_t start, std::int32_t end);
        void SelectOutput(Steinberg::Vst::IEventList* target, std::int32_t start);
        Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE;
        VELQUIN_WINDOW_FUNKNOWN

    private:
        Steinberg::Vst::IEventList* mList = nullptr;
        std::int32_t mStart = 0;
        // Written below mCount before it is read, so left unset: the pages a block never reaches stay untouched.
        std::array<std::int32_t, kMaxEvents> mIndex;
        std::int32_t mCount = 0;
    };

    static std::int32_t SelectBuses(const Steinberg::Vst::AudioBusBuffers* source, std::int32_t count,
                                    std::int32_t start, std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses>& buses,
                                    std::array<std::array<float*, kMaxChannels>, kMaxBuses>& channels);

    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mInputs{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mOutputs{};
    std::array<std::array<float*, kMaxChannels>, kMaxBuses> mInputChannels{};
    std::array<std::array<float*, kMaxChannels>, kMaxBuses> mOutputChannels{};
    ChangesWindow mChanges;
    EventsWindow mInputEvents;
    EventsWindow mOutputEvents;
    Steinberg::Vst::ProcessContext mContext{};
};

} // namespace WrapperLib
} // namespace Velquin
