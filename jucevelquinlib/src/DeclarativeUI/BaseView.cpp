#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"

namespace Velquin::JuceVelquinLib::DeclarativeUI {

BaseView::BaseView(ViewComp* viewComponent, UIBuilder* builder, bool errorOverlaySuppressed)
    : SmartComponent(kBaseViewName),
      ISmartComponentListener(kBaseViewName),
      mViewComponent(viewComponent),
      mErrorOverlaySuppressed(errorOverlaySuppressed),
      mDebugToolbar(std::make_unique<SmartComponent>("DebugToolbar"))
{
    mDebugToolbar->setSize(kDebugToolbarWidth, kDebugToolbarHeight);
    VLOG(LogChannel::kGui, CLog::kNotice, "CTOR BaseView");
    AttachBuilder(builder);
}

BaseView::~BaseView()
{
    if (mViewComponent)
        mViewComponent->DetachOpenGLContext();
    VLOG(LogChannel::kGui, CLog::kNotice, "DTOR BaseView");
    mRebuildTimer.stopTimer();
    mRebuildTimer.mOwner = nullptr;
    removeChildComponent(mDebugToolbar.get());
}

void BaseView::AttachBuilder(UIBuilder* builder)
{
    if (!builder)
        return;
    mBuilder = builder;
    if (builder->GetContext().mDebugToolbar)
    {
        mDebugToolbar->AddListener(this);
        mDebugToolbar->setTopLeftPosition(0, 0);
        mDebugToolbar->setVisible(true);
        addChildComponent(mDebugToolbar.get());
        mDebugToolbarShown = true;
    }
    else
    {
        mDebugToolbar->RemoveListener(this);
        removeChildComponent(mDebugToolbar.get());
        mDebugToolbarShown = false;
    }
}

void BaseView::SetErrorOverlaySuppressed(bool suppressed)
{
    if (mErrorOverlaySuppressed == suppressed)
        return;
    mErrorOverlaySuppressed = suppressed;
    repaint();
}

bool BaseView::IsRebuildPending() const
{
    return mRebuildTimer.isTimerRunning();
}

void BaseView::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (!mViewComponent || !component)
        return;
    const juce::String& name = component->getName();
    if (name == kRebuildButtonName || name == kViewSwitchButtonName)
    {
        // Restarting the timer folds quick clicks into one rebuild.
        mRebuildTimer.mOwner = this;
        mRebuildTimer.startTimer(kRebuildDelayMs);
    }
    else if (name == kSaveButtonName)
    {
        if (mBuilder && mBuilder->GetContext().mDebugToolbar)
            // The toolbar that tracks a current component is not available: there never is one.
            VLOG(LogChannel::kGui, CLog::kError,
                 "Could not save the current component's position since no current component is set");
    }
}

void BaseView::RebuildHelper::timerCallback()
{
    stopTimer();
    if (mOwner)
        mOwner->Rebuild();
}

void BaseView::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mDebugToolbarShown)
        mDebugToolbar->setBounds(mDebugToolbar->getX(), mDebugToolbar->getY(), getWidth(),
                                 mDebugToolbar->getHeight());
}

void BaseView::UpdateDisplayScale()
{
    SmartComponent::UpdateDisplayScale();
    if (!mBuilder)
        return;
    mBuilder->UpdateImageSizeForResolution();
    if (mViewComponent)
        mViewComponent->UpdateDisplayScale();
    repaint();
}

void BaseView::PaintOverlay(juce::Graphics& g)
{
    if (mErrorOverlaySuppressed)
        return;
    const int w = getWidth();
    const int h = getHeight();
    juce::Graphics::ScopedSaveState state(g);
    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x7F)));
    const juce::Rectangle<int> box(w / 4, h / 4, w / 2, h / 2);
    g.setColour(juce::Colours::black);
    g.fillRect(box);
    g.setColour(juce::Colours::white);
    g.drawRect(box, 1);
    g.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
               juce::Justification::centred, false);
    const std::string text = mBuilder ? mBuilder->GetLastError() : std::string("Unkwown error");
    g.drawMultiLineText(juce::String::fromUTF8(text.c_str()), w / 4 + w / 16, h / 4 + h / 8, w / 2 - (2 * w) / 16);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
