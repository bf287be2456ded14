#pragma once
// The editor's root component: the component tree built from the GUI XML hangs below it and the editor
// view hosts it. It offers the GUI XML the editor-level signals and slots, keeps the editor's height
// inside the display and tells the GUI when the editor may grow.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ViewComp.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Velquin::WrapperLib {

class DarovBaseView;

inline constexpr char kDarovViewCompName[] = "DAROV_VIEW_COMP";

class DarovViewComp : public JuceVelquinLib::DeclarativeUI::ViewComp
{
public:
    static constexpr int kSizeCheckPeriodMs = 100;
    static constexpr int kMinimumHeightAtScale1 = 1150;

    explicit DarovViewComp(const std::string& name = kDarovViewCompName);
    ~DarovViewComp() override;

    // The root gives itself to the view; a DarovBaseView gets the size timer.
    void SetParentView(JuceVelquinLib::DeclarativeUI::BaseView* view);
    // Sizes the editor view to the root (and so the host window); the view's new height, or 0.
    int UpdateViewSize();
    int GetMaximumHeight();
    void AttachOpenGLContext() override;
    void UpdateChildrenBounds() override;
    void ResizeContent() override;
    // One tick of the size timer (and the "OptimizeSize" slot).
    void CheckSize();

    void SetFitPending(bool pending) { mFitPending = pending; }
    bool IsFitPending() const { return mFitPending; }
    bool GetCanOptimizeSize() const { return mCanOptimize; }
    float GetLastDisplayScale() const { return mLastDisplayScale; }
    bool HasSizeTimer() const { return mSizeTimer != nullptr; }
    std::map<std::int32_t, bool>& GetSlotViewMap() { return mSlotViewMap; }

    boost::signals2::signal<void()> mCurrentGuiNotActivated;
    boost::signals2::signal<void(int)> mCurrentGuiVariation;
    boost::signals2::signal<void()> mCurrentGuiBuildInvalid;
    boost::signals2::signal<void(int)> mCurrentSlotEdited;
    boost::signals2::signal<void()> mCloseView;
    boost::signals2::signal<void(int)> mSetAudioSettingsEnabled;
    boost::signals2::signal<void()> mGuiLoaded;
    boost::signals2::signal<void(int)> mCanOptimizeSize;
    boost::signals2::signal<void()> mBaseViewLoaded;

private:
    class SizeUpdaterTimer : public juce::Timer
    {
    public:
        explicit SizeUpdaterTimer(DarovViewComp& root) : mRoot(root) {}
        void timerCallback() override { mRoot.CheckSize(); }

    private:
        DarovViewComp& mRoot;
    };

    DarovBaseView* GetDarovView() const;

    std::unique_ptr<SizeUpdaterTimer> mSizeTimer;
    float mLastDisplayScale = 0.0f;
    bool mFitPending = false;
    bool mCanOptimize = false;
    bool mRepaintPending = false;
    std::map<std::int32_t, bool> mSlotViewMap;
};

} // namespace Velquin::WrapperLib
