/*
 * Lets the MIDI output manager and the hardware display reach the controller through two callback
 * interfaces, both served by one object. Parameter lookups go through the owner, and an unknown id
 * gives a null descriptor. Display writes enter the parameters as edits with kOriginEdit, while
 * helper controller values take the setParamNormalized path. The object holds only a reference to
 * its owner, so the controller must outlive it.
 */
#pragma once
// The controller's hardware services, complete for the files that create and destroy them.
// Thread: message (the output manager's callbacks say their own threads).
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "wrapperlib/src/Midi/OutputHWDisplay.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/PresetManager.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <optional>

namespace Velquin {
namespace WrapperLib {

// The controller as the output manager and the hardware display see it.
class BaseController::HardwareServices : public IOutputMidiHost, public IHardwareDisplayHost
{
public:
    // mDisplay receives this object while it is still being constructed. mOwner is declared before
    // it and is therefore already bound by then; keep that order.
    explicit HardwareServices(BaseController& owner) : mOwner(owner), mDisplay(*this) {}

    // --- IOutputMidiHost
    ParamInterface* FindOutputParam(std::uint32_t id) override { return mOwner.FindParamInterface(id); }
    const ParamDescriptor* FindOutputDescriptor(std::uint32_t id) override { return FindDisplayDescriptor(id); }
    void SetHelperControllerValue(std::int32_t controller, float value) override
    {
        // The controller number is an offset into a run of consecutive ids: with a first id of
        // 5000, controller 7 sets parameter 5007.
        const std::uint32_t first = mOwner.mParamDescProxy.GetFirstMIDICCHelperVstIndex();
        mOwner.setParamNormalized(first + static_cast<std::uint32_t>(controller), value);
    }
    bool IsFeedbackPaused() const override
    {
        if (mOwner.mPresetManager && mOwner.mPresetManager->IsPresetLoading())
            return true;
        // One slot with a pending refresh pauses feedback for all slots.
        for (const SlotRecord& slot : mOwner.mSlots)
            if (slot.mRefreshPending.load())
                return true;
        return false;
    }

    // --- IHardwareDisplayHost
    std::int32_t GetHardwareDisplayParamId() override { return mOwner.GetReservedInternalParamId(0, kHardwareDisplay); }
    void SetDisplayParamData(std::uint32_t id, const std::string& bytes) override
    {
        mOwner.SetParamValue(kOriginEdit, id, ParamValue(bytes.data(), bytes.size()));
    }
    void SetDisplayParamFloat(std::uint32_t id, float value) override
    {
        mOwner.SetParamValue(kOriginEdit, id, ParamValue(value));
    }
    std::string ReadParamText(std::uint32_t id) override
    {
        std::string text;
        mOwner.GetParamDataString(id, text);
        // Going through c_str() cuts the text at its first zero byte: the four bytes 'a', 'b', 0,
        // 0 come back as "ab".
        return std::string(text.c_str());
    }
    const ParamDescriptor* FindDisplayDescriptor(std::uint32_t id) override
    {
        // The descriptor lookup returns a reference and cannot report a miss, so existence is
        // tested first.
        if (!mOwner.FindParamInterface(id))
            return nullptr;
        return &mOwner.mParamDescProxy.GetDescriptorFromParamId(id);
    }
    MappingSource ResolveMappingSource(std::uint32_t id, std::string& name, std::uint32_t& destination) override
    {
        const ParamDescriptor* descriptor = FindDisplayDescriptor(id);
        // On kNone, name and destination keep the caller's values.
        if (!descriptor || !descriptor->mMappable || descriptor->mNbMapping != 1 || !mOwner.mMappingMgr)
            return MappingSource::kNone;
        ParamMappingMgr& mapping = *mOwner.mMappingMgr;
        name = mapping.GetMappedParamDisplayName(static_cast<std::int32_t>(id), true);
        std::vector<std::uint32_t> destinations;
        // The name is already filled in here, so kUnassigned still delivers it, but destination is
        // written only for kResolved. Current slot 3, or a source with two destinations, ends as
        // kUnassigned.
        if (mapping.GetCurrentSlot() > 2 || !mapping.GetMappingDestinations(id, destinations) || destinations.size() != 1)
            return MappingSource::kUnassigned;
        destination = destinations.front();
        return MappingSource::kResolved;
    }
    std::int32_t FindParamIdInSlot(std::uint32_t slot, const std::string& name) override
    {
        std::int32_t inSlot = -1;
        if (!mOwner.mParamDescProxy.GetParamIdFromName(slot, name, inSlot))
            return -1;
        // The lookup yields an id within the slot; callers get the global one, or -1 when the name
        // is unknown.
        return static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlot)));
    }
    std::int32_t GetProductIndex() override { return GetCurrentProductIndex(); }
    std::optional<std::string> GetPresetDisplayText() override
    {
        // No value means there is no preset browser to ask, which differs from a browser that
        // returns an empty text.
        if (!mOwner.mPresetManager || !mOwner.mPresetManager->HasPresetBrowserController())
            return std::nullopt;
        return mOwner.mPresetManager->GetPresetBrowserController().GetHardwareDisplayText();
    }
    // The first view's message area, when it has one, mirrors the hardware display.
    void ShowEditorMessage(const std::string& text) override;

    BaseController& mOwner;
    OutputHWDisplay mDisplay;

    // The key split set from the keyboard while "Live" is held.
    bool mSplitActive = false;
    // 255 lies above the MIDI note range of 0 to 127, so the starting value matches no key.
    std::uint8_t mSplitNote = 255;
    float mSplitValue = 0.f;
    float mLastMpeEnabled = 0.f;
    bool mLatencyAbove = false;
};

} // namespace WrapperLib
} // namespace Velquin
