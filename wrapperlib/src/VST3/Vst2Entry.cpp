/*
 * Builds a VST2 effect from a VST3 plug-in factory and adds NKS behaviour to the general wrapper.
 * CreateVst2Effect checks the host, fills the configuration and creates the wrapper. Init settles
 * whether there is an editor, lends the notifier to the controller and starts a timer that flushes
 * host values to it; BeforeTerminate takes back the timer first and then the notifier. Vendor
 * requests with a read, describe or write tag are answered here, and the others go to the base
 * class.
 */
#include "wrapperlib/src/VST3/Vst2Entry.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "pluginterfaces/base/ustring.h"

#include <juce_events/juce_events.h>

#include <cstring>
#include <string>

namespace Velquin {
namespace WrapperLib {

using namespace Steinberg;

const bool kVst2EditorAvailable = true;
const char* const kVst2ProgramParameterTitle = "VST_ProgramChange_0";

namespace {

// Host values reach the controller within this time.
constexpr int kFlushIntervalMs = 10;

// Holds a plain reference to the wrapper, so it must be destroyed before the wrapper is;
// BeforeTerminate sees to that.
class FlushTimer : public juce::Timer
{
public:
    explicit FlushTimer(Vst2::Vst2Wrapper& wrapper) : mWrapper(wrapper) {}
    void timerCallback() override { mWrapper.FlushToController(); }

private:
    Vst2::Vst2Wrapper& mWrapper;
};

// Keeps ASCII and turns each other UTF-16 unit into a question mark: "°C" becomes "?C", and a
// surrogate pair becomes two marks. The text must be non-null and end in a zero.
std::string ToUtf8(const Vst::TChar* text)
{
    std::string result;
    for (; *text; ++text)
        result += *text < 0x80 ? static_cast<char>(*text) : '?';
    return result;
}

} // namespace

NKSVst2Wrapper::NKSVst2Wrapper(const Config& config)
    : Vst2Wrapper(config)
{
    mNotifier.Attach(GetEffect(), GetHostCallback());
}

NKSVst2Wrapper::~NKSVst2Wrapper() = default;

BaseController* NKSVst2Wrapper::GetBaseController() const
{
    // Null when there is no controller or it is of another type, so callers test the result.
    return dynamic_cast<BaseController*>(GetController());
}

bool NKSVst2Wrapper::Init()
{
    Vst::IEditController* controller = GetController();
    // A missing controller is not a failure; the notifier is then not lent and no timer exists.
    if (!controller)
        return true;
    // Editor rule: a host that answers the NKS query at all (yes or no) gets an editor only when a test
    // view can be built.
    mEditorRuleAllows = true;
    // An answer of 0 skips the test and leaves the editor allowed; an explicit no (-1) is tested
    // just like a yes.
    if (HostCanDo(kNksHostCapability) != 0)
    {
        // The view serves only as a probe and is released at once, since createView hands its
        // caller a reference.
        IPlugView* view = controller->createView(Vst::ViewType::kEditor);
        mEditorRuleAllows = view != nullptr;
        if (view)
            view->release();
    }
    SetHasEditor(mEditorRuleAllows && kVst2EditorAvailable);

    if (BaseController* base = GetBaseController())
        base->SetNKSHostNotifier(&mNotifier);
    // Lasts until the function returns, so the timer is both created and started under
    // message-thread access.
    ScopedMessageThreadAccess access;
    mFlushTimer = std::make_unique<FlushTimer>(*this);
    mFlushTimer->startTimer(kFlushIntervalMs);
    return true;
}

void NKSVst2Wrapper::BeforeTerminate()
{
    {
        ScopedMessageThreadAccess access;
        // When the access holds the message-manager lock, no timer callback can be in the middle
        // of a flush while the timer is destroyed.
        mFlushTimer.reset();
    }
    // The controller, and its colour timer, must not reach the notifier once the effect is gone.
    if (BaseController* base = GetBaseController())
        base->SetNKSHostNotifier(nullptr);
}

void NKSVst2Wrapper::GetParameterLabel(std::int32_t index, char* label)
{
    // Set first, so that each early return leaves a valid empty string.
    label[0] = '\0';
    Vst::IEditController* controller = GetController();
    if (!controller || index < 0 || index >= GetParameterCount())
        return;
    Vst::ParameterInfo info{};
    if (controller->getParameterInfo(index, info) != kResultOk)
        return;
    std::string units = ToUtf8(info.units);
    // The whole unit text is replaced when it contains the word, so "semitones" also becomes
    // "semi". The match is case-sensitive.
    if (mNotifier.IsNksHost() && units.find("semitone") != std::string::npos)
        units = "semi";
    const std::size_t n = std::min<std::size_t>(units.size(), kVstMaxParamStrLen);
    std::memcpy(label, units.data(), n);
    // With a text of full length the terminator lands at index kVstMaxParamStrLen, so the label
    // needs room for one byte more than that.
    label[n] = '\0';
}

VstIntPtr NKSVst2Wrapper::NksRequestAnswer(std::int32_t tag, std::int32_t property, VstIntPtr value, void* ptr)
{
    if (tag == kNksTagRead)
    {
        if (!ptr)
            return 0;
        // The width written matches the size the describe branch reports: 4 bytes for 12 and 13, 1
        // for 28 and 8 for 32.
        switch (property)
        {
        case 12: *static_cast<std::int32_t*>(ptr) = 3; return 1;
        case 13: *static_cast<std::int32_t*>(ptr) = 0; return 1;
        case 28: *static_cast<std::uint8_t*>(ptr) = 1; return 1;
        case 32: *static_cast<std::int64_t*>(ptr) = 1; return 1;
        default: return 0;
        }
    }
    if (tag == kNksTagDescribe)
    {
        std::int64_t size = 0;
        std::uint8_t flag = 0;
        switch (property)
        {
        case 12: size = 4; flag = 0; break;
        case 13: size = 4; flag = 1; break;
        case 22: size = 1; flag = 0; break;
        case 28: size = 1; flag = 0; break;
        case 32: size = 8; flag = 1; break;
        default: return 0;
        }
        // With a null pointer a known property is still answered with 1. Otherwise the caller's
        // buffer must hold 9 bytes.
        if (ptr)
        {
            // A 64-bit size followed by a one-byte flag.
            std::memcpy(ptr, &size, sizeof(size));
            std::memcpy(static_cast<char*>(ptr) + sizeof(size), &flag, 1);
        }
        return 1;
    }
    // Write.
    if (property == 13 && ptr && value == 4)
    {
        // VendorSpecific lets only three tags through, so what gets past the two branches above is
        // a write. The value must equal the exact size, here 4 bytes. The mode is only logged: 2
        // gives "compact", 1 gives "big", and the rest give "not embedded".
        std::int32_t mode = 0;
        std::memcpy(&mode, ptr, sizeof(mode));
        const char* text = mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded";
        CLog::Log(LogChannel::kInternal, CLog::kNotice, "Set the plugin to ", text, " view");
        return 1;
    }
    if (property == 32 && ptr && value == 8)
    {
        std::uint64_t version = 0;
        std::memcpy(&version, ptr, sizeof(version));
        CLog::Log(LogChannel::kInternal, CLog::kNotice, "Current host version is: ", std::to_string(version));
        return 1;
    }
    return 0;
}

VstIntPtr NKSVst2Wrapper::VendorSpecific(std::int32_t index, VstIntPtr value, void* ptr, float opt)
{
    // Shifted as unsigned so that no sign bits enter the tag: 0x4E49000C splits into tag 0x4E49
    // and property 12.
    const std::int32_t tag = static_cast<std::int32_t>((static_cast<std::uint32_t>(index) >> 16) & 0xFFFF);
    const std::int32_t property = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) & 0xFFFF);
    if (tag == kNksTagRead || tag == kNksTagDescribe || tag == kNksTagWrite)
        return NksRequestAnswer(tag, property, value, ptr);
    return Vst2Wrapper::VendorSpecific(index, value, ptr, opt);
}

AEffect* CreateVst2Effect(audioMasterCallback host, IPluginFactory* (*getFactory)(), const TUID classId,
                          std::int32_t uniqueId)
{
    static_assert(Vst2::kVst2Known(audioMasterVersion));
    // Asked before the factory is fetched, so a refusal here has nothing to release. The effect
    // argument is null because none exists yet.
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.f) == 0)
        return nullptr;
    IPluginFactory* factory = getFactory ? getFactory() : nullptr;
    if (!factory)
        return nullptr;
    Vst2::Vst2Wrapper::Config config;
    config.host = host;
    config.factory = factory;
    std::memcpy(config.classId, classId, sizeof(TUID));
    config.uniqueId = uniqueId;
    config.programParameterTitle = kVst2ProgramParameterTitle;
    AEffect* effect = nullptr;
    try
    {
        effect = Vst2::Vst2Wrapper::Create<NKSVst2Wrapper>(config);
    }
    catch (...)
    {
        // An exception ends here as a null effect instead of passing into the host.
        effect = nullptr;
    }
    // Reached after success and after an exception alike, so the factory reference is given back
    // once on both paths.
    factory->release();
    return effect;
}

} // namespace WrapperLib
} // namespace Velquin
