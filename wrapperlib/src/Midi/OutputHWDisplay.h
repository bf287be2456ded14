#pragma once
// The texts of the hardware controller's two-line display: the name and value of a parameter just moved on
// the hardware (shown at once, then again when the engine's value text has come), and, for the product of
// row 1, the preset text two seconds later. The same texts go to the editor's message area.
// Thread: message. DisplayParam may be called from any thread: it moves itself to the message thread, where
// the timers read the texts.
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class ParamDescriptor;

// A parameter's name and value text laid out for the display: the name with ":" (or its first 16
// characters when it has 15 or more), a line break, a blank and the value cut to 15 characters.
std::string FormatDisplayText(const std::string& name, const std::string& value);

// A preset as the hardware browses it.
struct PresetHardwareDisplay
{
    std::string name;
    std::string pack;
    bool modified = false;

    // "pack:" (or the pack's first 16 characters when it is longer than 14), a line break, then "*" and the
    // name cut to 15 when modified, " " and the name cut to 16 when not.
    std::string GetDisplayText() const;
};

// What the display needs of the plug-in controller.
class IHardwareDisplayHost
{
public:
    enum class MappingSource
    {
        kNone,       // not a plain mapping source
        kUnassigned, // a source whose destination can't be resolved
        kResolved,
    };

    virtual ~IHardwareDisplayHost() = default;
    // Slot 0's "Hardware Display", -1 when absent.
    virtual std::int32_t GetHardwareDisplayParamId() = 0;
    // Sets a data parameter (origin 2); the text is already cut to the parameter's size.
    virtual void SetDisplayParamData(std::uint32_t id, const std::string& bytes) = 0;
    virtual void SetDisplayParamFloat(std::uint32_t id, float value) = 0;
    // A data parameter's bytes as text.
    virtual std::string ReadParamText(std::uint32_t id) = 0;
    virtual const ParamDescriptor* FindDisplayDescriptor(std::uint32_t id) = 0;
    // For a plain mapping source: its display name with prefix and its one destination.
    virtual MappingSource ResolveMappingSource(std::uint32_t id, std::string& name, std::uint32_t& destination) = 0;
    // The global id of a parameter of that slot by name, -1 none.
    virtual std::int32_t FindParamIdInSlot(std::uint32_t slot, const std::string& name) = 0;
    virtual std::int32_t GetProductIndex() = 0;
    // The browser's text for the display; none without a browser.
    virtual std::optional<std::string> GetPresetDisplayText() = 0;
    // Shows a notification in the first editor view's message area; nothing without one.
    virtual void ShowEditorMessage(const std::string& text) = 0;
};

class OutputHWDisplay : public juce::MultiTimer
{
public:
    enum TimerId
    {
        kPresetTimer = 0,
        kFirstParamTimer = 1,
        kSecondParamTimer = 2,
    };
    static constexpr int kPresetPeriodMs = 2000;
    static constexpr int kFirstParamPeriodMs = 100;
    static constexpr int kSecondParamPeriodMs = 500;
    // Global ids are the in-slot id plus the slot times this.
    static constexpr std::uint32_t kSlotIdStride = 60000;
    // A cycle of mapping sources ends the walk after this many steps.
    static constexpr int kMaxMappingSteps = 16;

    explicit OutputHWDisplay(IHardwareDisplayHost& host);
    ~OutputHWDisplay() override;

    void SetDisplayText(const std::string& text);
    void DisplayParam(std::uint32_t id, float value);
    void RestartDisplayTimers();
    void timerCallback(int timerId) override;

    const std::string& GetDisplayText() const { return displayText; }
    const std::string& GetTooltipText() const { return tooltipText; }
    std::int32_t GetPendingTextParamId() const { return pendingTextParamId; }

private:
    void DisplayParamOnMessageThread(std::uint32_t id, float value);

    IHardwareDisplayHost& host;
    std::string displayText;
    std::string tooltipText;
    std::int32_t pendingTextParamId = -1;
    // Cleared at destruction: a display request still queued for the message thread then does nothing.
    std::shared_ptr<OutputHWDisplay*> mAlive;
};

} // namespace WrapperLib
} // namespace Velquin
