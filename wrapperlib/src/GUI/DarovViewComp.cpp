/*
 * Links the editor's root component with the view that hosts it, in both directions. The
 * constructor publishes signals for the GUI XML to listen to and slots it can call, which act
 * through the hosting view. SetParentView makes the link and, for a DarovBaseView, starts the
 * periodic CheckSize, which follows the display scale, reports whether the editor may grow and
 * carries out a pending fit. UpdateViewSize passes the root's size on to the view.
 */
#include "wrapperlib/src/GUI/DarovViewComp.h"

#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/GUI/DarovBaseView.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <algorithm>
#include <climits>

namespace Velquin::WrapperLib {

namespace UI = JuceVelquinLib::DeclarativeUI;

DarovViewComp::DarovViewComp(const std::string& name) : ViewComp(name)
{
    RegisterSignal("CurrentGuiNotActivated", &mCurrentGuiNotActivated);
    RegisterSignal("CurrentGuiVariation", &mCurrentGuiVariation);
    RegisterSignal("CurrentGuiBuildInvalid", &mCurrentGuiBuildInvalid);
    RegisterSignal("CurrentSlotEdited", &mCurrentSlotEdited);
    RegisterSignal("CloseView", &mCloseView);
    RegisterSignal("SetAudioSettingsEnabled", &mSetAudioSettingsEnabled);
    RegisterSignal("GuiLoaded", &mGuiLoaded);
    RegisterSignal("CanOptimizeSize", &mCanOptimizeSize);
    RegisterSignal("BaseViewLoaded", &mBaseViewLoaded);

    RegisterSlot<void()>("OpenAudioSettings", [this] {
        // Only a standalone shell offers audio settings; inside a host none is registered and nothing happens.
        if (DarovBaseView* view = GetDarovView())
            view->NotifyHost(0, nullptr);
    });
    RegisterSlot<void()>("OpenAbout", [this] {
        if (DarovBaseView* view = GetDarovView())
            view->OpenAboutBox();
    });
    RegisterSlot<void()>("OptimizeSize", [this] {
        mFitPending = true;
        CheckSize();
    });
    RegisterSlot<void()>("Automap", [this] {
        if (DarovBaseView* view = GetDarovView())
            if (view->GetController() && view->GetController()->GetMappingMgr())
                view->GetController()->GetMappingMgr()->LoadCurrentSlot(2, true);
    });
    RegisterSlot<void()>("FocusSearchBar", [this] {
        if (DarovBaseView* view = GetDarovView())
            view->keyPressed(juce::KeyPress('f', juce::ModifierKeys::ctrlModifier, 'f'));
    });
    RegisterSlot<void()>("ZoomIn", [this] {
        if (GetBaseView() && GetBaseView()->GetBuilder())
            GetBaseView()->GetBuilder()->HasLargerResolution();
    });
    RegisterSlot<void()>("ZoomOut", [this] {
        if (GetBaseView() && GetBaseView()->GetBuilder())
            GetBaseView()->GetBuilder()->HasSmallerResolution();
    });
}

DarovViewComp::~DarovViewComp()
{
    mSizeTimer.reset();
}

DarovBaseView* DarovViewComp::GetDarovView() const
{
    return dynamic_cast<DarovBaseView*>(GetBaseView());
}

// The base view is stored before the timer starts, because each tick finds the view through
// GetBaseView. The loaded signal comes last, so its listeners can already reach the view. A null
// view stops the timer and emits nothing.
void DarovViewComp::SetParentView(UI::BaseView* view)
{
    if (view)
        view->SetViewComponent(this);
    SetBaseView(view);
    if (dynamic_cast<DarovBaseView*>(view))
    {
        mSizeTimer = std::make_unique<SizeUpdaterTimer>(*this);
        mSizeTimer->startTimer(kSizeCheckPeriodMs);
    }
    else
        mSizeTimer.reset();
    if (view)
        mBaseViewLoaded();
}

int DarovViewComp::UpdateViewSize()
{
    DarovBaseView* view = GetDarovView();
    if (!view)
        return 0;
    // The recorded height is the old one while the bounds change and the new one afterwards, and
    // the in-progress flag covers just the setBounds call between them.
    view->SetHeightBeforeResize(view->getHeight());
    view->SetResizeInProgress(true);
    view->setBounds(0, 0, getWidth(), getHeight() + view->GetDebugToolbarHeight());
    view->SetHeightBeforeResize(view->getHeight());
    view->SetResizeInProgress(false);
    return view->getHeight();
}

void DarovViewComp::ResizeContent()
{
    if (GetDarovView())
        UpdateViewSize();
    else
        ViewComp::ResizeContent();
}

void DarovViewComp::UpdateChildrenBounds()
{
    ViewComp::UpdateChildrenBounds();
}

void DarovViewComp::AttachOpenGLContext()
{
    // Zero never equals a usable scale, so the next CheckSize that finds one sees a change and
    // calls UpdateDisplayScale, even on the same display.
    mLastDisplayScale = 0.0f;
    ViewComp::AttachOpenGLContext();
}

// The room from the view's top to the bottom of the display's user area, but not less than the
// scaled minimum. For a view at y 100 and an area ending at 1040 the room is 940: at scale 0.5 the
// minimum is 575 and 940 is returned, at scale 1 the minimum of 1150 wins.
int DarovViewComp::GetMaximumHeight()
{
    const int minimum = static_cast<int>(GetScale() * static_cast<float>(kMinimumHeightAtScale1));
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    int available = INT_MAX;
    DarovBaseView* view = GetDarovView();
    if (view && view->isShowing())
    {
        if (const auto* display = displays.getDisplayForPoint(view->getScreenPosition()))
            available = display->userArea.getBottom() - view->getScreenY();
    }
    else if (const auto* display = displays.getDisplayForPoint(getScreenPosition()))
        available = display->userArea.getHeight() - getY();
    return std::max(minimum, available);
}

void DarovViewComp::CheckSize()
{
    DarovBaseView* view = GetDarovView();
    if (view)
    {
        // The host's content scale stands for the display's when it gave one.
        float scale = view->GetContentScale();
        if (scale <= 0.0f)
            if (const auto* display =
                    juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
                scale = static_cast<float>(display->scale);
        if (scale > 0.0f && scale != mLastDisplayScale)
        {
            mLastDisplayScale = scale;
            view->UpdateDisplayScale();
        }
    }
    const int b = std::min(GetRequestedHeight(), GetMaximumHeight());
    // With 1400 requested, a maximum of 1150 and a current height of 1000, b is 1150 and the
    // editor can grow. The signal goes out on a change only, not on each tick.
    const bool canGrow = getHeight() < b;
    if (canGrow != mCanOptimize)
    {
        mCanOptimize = canGrow;
        mCanOptimizeSize(canGrow ? 1 : 0);
    }
    if (mFitPending)
    {
        // Cleared first, so that a CheckSize reached from the resize would not fit again. The
        // height becomes b even when the editor is taller, so a fit can also shrink it.
        mFitPending = false;
        setBounds(getX(), getY(), getWidth(), b);
    }
    if (mRepaintPending)
        repaint();
}

} // namespace Velquin::WrapperLib
