#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/IDebugToolbar.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"

#include <exception>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

// The widget library's toolbar; a plain component of its size where no library registered one.
std::unique_ptr<SmartComponent> MakeDebugToolbar()
{
    if (const WidgetRegistry::DebugToolbarCreator* creator = WidgetRegistry::Instance().FindDebugToolbarCreator())
        if (std::unique_ptr<SmartComponent> toolbar = (*creator)())
            return toolbar;
    return std::make_unique<SmartComponent>("DebugToolbar");
}

} // namespace

BaseView::BaseView(ViewComp* viewComponent, UIBuilder* builder, bool errorOverlaySuppressed)
    : SmartComponent(kBaseViewName),
      ISmartComponentListener(kBaseViewName),
      mViewComponent(viewComponent),
      mErrorOverlaySuppressed(errorOverlaySuppressed),
      mDebugToolbar(MakeDebugToolbar())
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
    if (IDebugToolbar* toolbar = GetDebugTools())
        toolbar->AttachListener(nullptr);
    removeChildComponent(mDebugToolbar.get());
}

IDebugToolbar* BaseView::GetDebugTools() const
{
    return dynamic_cast<IDebugToolbar*>(mDebugToolbar.get());
}

void BaseView::AttachBuilder(UIBuilder* builder)
{
    if (!builder)
        return;
    mBuilder = builder;
    IDebugToolbar* tools = GetDebugTools();
    if (builder->GetContext().mDebugToolbar)
    {
        if (tools != nullptr)
        {
            tools->AttachListener(this);
            tools->SetDescriptionPathSource([this] { return GetDescriptionPath(); });
            tools->ListenToComponents(builder->GetContext().mComponents);
        }
        else
            mDebugToolbar->AddListener(this);
        mDebugToolbar->setTopLeftPosition(0, 0);
        mDebugToolbar->setVisible(true);
        addChildComponent(mDebugToolbar.get());
        mDebugToolbarShown = true;
    }
    else
    {
        if (tools != nullptr)
        {
            tools->AttachListener(nullptr);
            tools->ListenToComponents({});
        }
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
    else if (name == kSaveButtonName && mBuilder && mBuilder->GetContext().mDebugToolbar)
        SaveSelectedBounds();
}

void BaseView::SaveSelectedBounds()
{
    const IDebugToolbar* tools = GetDebugTools();
    SmartComponent* selected = tools != nullptr ? tools->GetSelected() : nullptr;
    if (selected == nullptr)
    {
        VLOG(LogChannel::kGui, CLog::kError,
             "Could not save the current component's position since no current component is set");
        return;
    }
    try
    {
        if (!mBuilder->SaveComponentBoundsInFile(selected, mBuilder->GetGuiFilePath()))
            VLOG(LogChannel::kGui, CLog::kError,
                 "Could not save the position of " + selected->getName().toStdString() + " into "
                     + mBuilder->GetGuiFilePath());
    }
    catch (const std::exception& e)
    {
        // A GUI file that does not read back leaves the designer's work in the running view only.
        VLOG(LogChannel::kGui, CLog::kError,
             "Could not save the position of " + selected->getName().toStdString() + ": " + e.what());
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
