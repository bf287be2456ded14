#pragma once
// One icon of a copy selector's row ("copyicon"): its index (from 1), a status set through the slot
// "UpdateStatus"(index - 1, status) addressed to one icon of the row, a mode the selector writes (0 copy,
// 1 paste) and a highlight that flashes three times on a 20 ms timer. With "show-on-copy" the icon shows
// itself on status 3 and hides when it leaves it, unless it is pasting.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class CopyIcon : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr std::int32_t kShownStatus = 3;
    static constexpr int kHighlightTickMs = 20;
    // Ticks of one flash (on, then off) and the number of flashes.
    static constexpr int kTicksPerFlash = 10;
    static constexpr int kFlashes = 3;

    // The factory of "copyicon"; a malformed "index" or "show-on-copy" throws CException.
    static CopyIcon* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    CopyIcon(const std::string& name, std::int32_t index, bool showOnCopy);
    ~CopyIcon() override;

    std::int32_t GetIndex() const { return mIndex; }
    std::int32_t GetStatus() const { return mStatus; }
    void UpdateStatus(std::int32_t position, std::int32_t status);
    std::int32_t GetMode() const { return mMode; }
    void SetMode(std::int32_t mode) { mMode = mode; }
    bool GetShowOnCopy() const { return mShowOnCopy; }
    // Starts the three flashes over.
    void StartHighlight();
    bool IsHighlighted() const { return mHighlighted; }
    bool IsHighlightRunning() const { return isTimerRunning(); }

    void Draw(juce::Graphics& g) override;

private:
    void timerCallback() override;

    std::int32_t mIndex = 1;
    std::int32_t mStatus = 0;
    std::int32_t mMode = 0;
    bool mShowOnCopy = false;
    bool mHighlighted = false;
    int mTicks = 0;
};

} // namespace Velquin::JuceVelquinLib
