/*
 * Lays out the name and value of a moved parameter, or the preset text, for the two-row hardware
 * display and for the editor's message area. DisplayParam brings a request to the message thread,
 * follows mapping sources to the parameter behind them and stores both texts; the timers later
 * pass them on through SetDisplayText and ShowEditorMessage. A value text that has to come from
 * another parameter is requested first and appended when a parameter timer fires. Lengths are
 * counted in bytes.
 */
#include "wrapperlib/src/Midi/OutputHWDisplay.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>

namespace Velquin {
namespace WrapperLib {

namespace {

constexpr std::size_t kLine = 16;

// At most `length` bytes, never half a UTF-8 character: the display and its parameter get valid text.
std::string Cut(const std::string& text, std::size_t length)
{
    return text.substr(0, Utf8CutLength(text, std::min(length, text.size())));
}

} // namespace

std::string FormatDisplayText(const std::string& name, const std::string& value)
{
    const std::string first = name.size() >= 15 ? Cut(name, kLine) : name + ":";
    // The second row starts with a blank, so 15 bytes of value fill the 16 of the row.
    const std::string second = value.size() >= 15 ? Cut(value, 15) : value;
    return first + "\n " + second;
}

std::string PresetHardwareDisplay::GetDisplayText() const
{
    const std::string line1 = pack.size() <= 14 ? pack + ":" : Cut(pack, kLine);
    const std::string line2 = modified ? "*" + Cut(name, 15) : " " + Cut(name, kLine);
    return line1 + "\n" + line2;
}

OutputHWDisplay::OutputHWDisplay(IHardwareDisplayHost& displayHost)
    : host(displayHost), mAlive(std::make_shared<OutputHWDisplay*>(this))
{
}

OutputHWDisplay::~OutputHWDisplay()
{
    *mAlive = nullptr;
    // Stopped only after the alive pointer is cleared, so neither a queued request nor a timer
    // reaches a half-destroyed object.
    stopTimer(kPresetTimer);
    stopTimer(kFirstParamTimer);
    stopTimer(kSecondParamTimer);
}

void OutputHWDisplay::SetDisplayText(const std::string& text)
{
    const std::int32_t id = host.GetHardwareDisplayParamId();
    if (id == -1)
        return;
    std::string bytes = text;
    // The size of the default data serves as the parameter's capacity. Without a descriptor, or
    // with a default that isn't data, the text goes out uncut.
    if (const ParamDescriptor* descriptor = host.FindDisplayDescriptor(static_cast<std::uint32_t>(id)))
        if (descriptor->mDefaultValue.IsData())
            bytes = Cut(bytes, descriptor->mDefaultValue.GetSize());
    host.SetDisplayParamData(static_cast<std::uint32_t>(id), bytes);
}

void OutputHWDisplay::DisplayParam(std::uint32_t id, float value)
{
    // The texts and timers belong to the message thread; a call from the host's thread is moved there.
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager && manager->isThisTheMessageThread())
    {
        DisplayParamOnMessageThread(id, value);
        return;
    }
    // The queued call holds a weak pointer, so it doesn't prolong the display's life: after
    // destruction the lock fails or yields a null owner, and the request is dropped.
    std::weak_ptr<OutputHWDisplay*> alive = mAlive;
    juce::MessageManager::callAsync([alive, id, value] {
        if (const auto owner = alive.lock())
            if (*owner)
                (*owner)->DisplayParamOnMessageThread(id, value);
    });
}

void OutputHWDisplay::DisplayParamOnMessageThread(std::uint32_t id, float x)
{
    std::string name;
    for (int step = 0;; ++step)
    {
        std::string sourceName;
        std::uint32_t destination = 0;
        const IHardwareDisplayHost::MappingSource source = host.ResolveMappingSource(id, sourceName, destination);
        if (source == IHardwareDisplayHost::MappingSource::kNone)
            break;
        // Overwritten at each step, so the last source's name is shown together with the final
        // destination's value.
        name = sourceName;
        // A cycle of sources would never end: past the bound it counts as unassigned.
        if (source == IHardwareDisplayHost::MappingSource::kUnassigned || step >= kMaxMappingSteps)
        {
            if (step >= kMaxMappingSteps)
                CLog::Log(LogChannel::kMidi, CLog::kError, "Hardware display: mapping sources form a cycle at ", id);
            displayText = "Unassigned";
            RestartDisplayTimers();
            return;
        }
        id = destination;
    }
    const ParamDescriptor* descriptor = host.FindDisplayDescriptor(id);
    if (!descriptor)
        return;
    // Integer division recovers the slot: id 120005 is in slot 2. In slot 0, parameters without
    // bit 0 of mVstFlags are not displayed.
    const std::uint32_t slot = id / kSlotIdStride;
    if (slot == 0 && (descriptor->mVstFlags & 1) == 0)
        return;
    if (name.empty())
        name = descriptor->mName;
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());

    tooltipText = name + " ";
    // A 14-byte name keeps its colon and line break, 16 bytes in all. A 15-byte name loses the
    // break, but OutputMidiManager::DisplayString starts the second row after 16 bytes anyway.
    displayText = Cut(name + ":\n", kLine);
    pendingTextParamId = -1;
    std::string valueText;
    const std::vector<std::string>& items = descriptor->GetItems().mItemNames;
    if (items.empty())
    {
        const std::int32_t update = host.FindParamIdInSlot(slot, "TOOLTIP_UPDATE");
        const std::int32_t text = host.FindParamIdInSlot(slot, "TOOLTIP_TEXT");
        if (update != -1 && text != -1)
        {
            // Writing the parameter's id here requests its text; the answer is read from the other
            // parameter in timerCallback, so valueText stays empty for now.
            host.SetDisplayParamFloat(static_cast<std::uint32_t>(update), static_cast<float>(descriptor->mPlugInParamId));
            pendingTextParamId = text;
        }
        else
        {
            const MappingTools::Mapping& mapping = descriptor->mMapping;
            valueText = FormatFloat(mapping.NormalizedToValue(x), mapping.mPrecision);
            std::string unit = descriptor->mUnit;
            if (unit.rfind("s-ms", 0) == 0)
                unit = "s";
            else if (unit.rfind("ms-s", 0) == 0)
                unit = "ms";
            if (!unit.empty())
                valueText += " " + unit;
        }
    }
    else
    {
        const std::size_t n = items.size();
        // With 4 items, 0.5 gives index 2, and 1.0 gives 4, which is held to 3. Negative values
        // and NaN fail the comparison below and give 0.
        const double scaled = std::trunc(static_cast<double>(n) * static_cast<double>(x));
        const std::size_t index = scaled > 0.0 ? std::min(static_cast<std::size_t>(scaled), n - 1) : 0;
        valueText = items[index];
    }
    if (!valueText.empty())
    {
        displayText += Cut(valueText, kLine);
        tooltipText += valueText;
    }
    RestartDisplayTimers();
}

void OutputHWDisplay::RestartDisplayTimers()
{
    // The first timer is left running during a continuous move, so the display is refreshed about
    // every 100 ms instead of being postponed. The other two start over, and so count from the
    // last move.
    if (!isTimerRunning(kFirstParamTimer))
        startTimer(kFirstParamTimer, kFirstParamPeriodMs);
    stopTimer(kSecondParamTimer);
    startTimer(kSecondParamTimer, kSecondParamPeriodMs);
    stopTimer(kPresetTimer);
    if (host.GetProductIndex() == 1)
        startTimer(kPresetTimer, kPresetPeriodMs);
}

void OutputHWDisplay::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped; stopping here makes each one fire once per start.
    stopTimer(timerId);
    if (timerId == kPresetTimer)
    {
        // Without a preset browser there is no preset text: the display keeps what it shows.
        const std::optional<std::string> text = host.GetPresetDisplayText();
        if (!text)
            return;
        SetDisplayText(*text);
        host.ShowEditorMessage(std::string());
        return;
    }
    if (timerId != kFirstParamTimer && timerId != kSecondParamTimer)
        return;
    if (pendingTextParamId != -1)
    {
        const std::string text = host.ReadParamText(static_cast<std::uint32_t>(pendingTextParamId));
        displayText += Cut(text, kLine);
        tooltipText += " " + text;
        // Appended once: the second timer shows the same text again.
        pendingTextParamId = -1;
    }
    SetDisplayText(displayText);
    host.ShowEditorMessage(tooltipText);
}

} // namespace WrapperLib
} // namespace Velquin
