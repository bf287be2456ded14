#include "jucevelquinlib/src/widgets/CopyIcon.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

CopyIcon* CopyIcon::Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const std::int32_t index = DeclarativeUI::UIBuilderUtils::GetOptionalIntAttribute("index", node, nullptr, 1, context);
    bool showOnCopy = false;
    if (const XmlAttribute* show = node->first_attribute("show-on-copy"))
        showOnCopy = GetBoolAttribute(show, name);
    return new CopyIcon(name, index, showOnCopy);
}

CopyIcon::CopyIcon(const std::string& name, std::int32_t index, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mShowOnCopy(showOnCopy)
{
    RegisterSlot<void(int, int)>("UpdateStatus", [this](int position, int status) { UpdateStatus(position, status); });
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

void CopyIcon::UpdateStatus(std::int32_t position, std::int32_t status)
{
    // The row shares one signal: each icon takes only what is addressed to it.
    if (position != mIndex - 1 || status == mStatus)
        return;
    const bool wasShown = mStatus == kShownStatus;
    mStatus = status;
    if (mShowOnCopy)
    {
        if (status == kShownStatus)
            setVisible(true);
        else if (wasShown && mMode != 1)
            setVisible(false);
    }
    repaint();
}

void CopyIcon::StartHighlight()
{
    mTicks = 0;
    mHighlighted = true;
    startTimer(kHighlightTickMs);
    repaint();
}

void CopyIcon::timerCallback()
{
    ++mTicks;
    if (mTicks >= kTicksPerFlash * kFlashes)
    {
        stopTimer();
        mHighlighted = false;
    }
    else
    {
        mHighlighted = (mTicks / (kTicksPerFlash / 2)) % 2 == 0;
    }
    repaint();
}

void CopyIcon::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    if (mHighlighted)
    {
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        g.fillRect(getLocalBounds());
    }
}

} // namespace Velquin::JuceVelquinLib
