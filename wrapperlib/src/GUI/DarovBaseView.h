#pragma once
// The editor the controller hands to the host: at once the VST3 view (through the SDK's EditorView,
// which tells the controller when it is attached, removed and destroyed) and the top JUCE component of
// the editor (a BaseView), which hosts the root built from the GUI XML. On Linux it embeds itself in the
// host's X11 window, keeps the host window the size of the built GUI, takes the host's keys (zoom,
// Escape), watches whether its parent window is viewable and can rebuild the GUI in place.
// When the frame offers the host's run loop, the host's UI thread is the module's message thread from
// `attached` until the last view is removed (HostRunLoop), and the view's calls run right there;
// otherwise every host call runs on the module's own message thread while the host's thread waits.
// Thread: the host's UI thread; the timers on the message thread.
#include "jucevelquinlib/src/DeclarativeUI/BaseView.h"
#include "wrapperlib/src/VST3/StandaloneHostNotifier.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Velquin::WrapperLib {

class BaseController;
class DarovViewComp;
class ScopedMessageThreadAccess;

namespace Detail {
// Holds message-thread access from the start of the view's destructor until its component part is gone
// (a base destroyed after the BaseView part).
struct MessageAccessKeeper
{
    MessageAccessKeeper();
    ~MessageAccessKeeper();
    std::unique_ptr<ScopedMessageThreadAccess> mAccess;
};
} // namespace Detail

class DarovBaseView : public Steinberg::Vst::EditorView,
                      private Detail::MessageAccessKeeper,
                      public JuceVelquinLib::DeclarativeUI::BaseView,
                      public Steinberg::IPlugViewContentScaleSupport,
                      public StandaloneHostNotifier,
                      private juce::Timer
{
public:
    static constexpr int kVisibilityPeriodMs = 100;

    DarovBaseView(BaseController* controller, const Steinberg::ViewRect& rect,
                  JuceVelquinLib::DeclarativeUI::UIBuilder* builder, JuceVelquinLib::DeclarativeUI::ViewComp* root,
                  bool built);
    ~DarovBaseView() override;

    // FUnknown: the content scale is an interface of this same view.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return EditorView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return EditorView::release(); }
    // IPlugViewContentScaleSupport: the host's scale, used as the display scale of the size check.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) SMTG_OVERRIDE;
    // The host's content scale (the controller's last one at construction); 0 while no host gave one.
    float GetContentScale() const { return mContentScale; }

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API removed() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onWheel(float) SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canResize() SMTG_OVERRIDE { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) SMTG_OVERRIDE;

    // BaseView
    bool IsRenderingAllowed() override { return mRenderingAllowed.load(); }
    bool Rebuild() override { return RebuildGui(); }
    std::string GetDescriptionPath() const override;
    void UpdateChildrenBounds() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The message area holds "\"<transaction>\" Undone !" (or Redone) for 2 s; the transaction's part is
    // cut at 150 characters.
    void PostUndoConfirmation(const std::string& transaction, const char* ending);
    static constexpr std::size_t kUndoTextMax = 150;
    static constexpr int kUndoConfirmationMs = 2000;

    // Builds the GUI again through the controller and shows the new root; false when the build failed.
    // Never throws.
    bool RebuildGui();
    void OpenAboutBox();
    // The maker's standalone shell registers itself with the editor: its audio settings can then be asked for.
    void OnStandaloneHostData(IStandaloneHost* host) override;
    // Sizes the host window to the root (and the toolbar); with force even outside a root's resize.
    void ResizeViewToContent(bool force);

    void SetRenderingAllowed(bool allowed) { mRenderingAllowed.store(allowed); }
    void SetResizeInProgress(bool on) { mResizeInProgress = on; }
    bool IsResizeInProgress() const { return mResizeInProgress; }
    void SetHeightBeforeResize(int height) { mHeightBeforeResize = height; }
    BaseController* GetController() const { return mController; }
    unsigned long GetParentWindow() const { return mParentWindow; }
    bool GetGuiVisibleState() const { return mGuiVisible.load(); }
    // One tick of the visibility timer.
    void CheckVisibility();
    // The build's MIDI learn dialog (DarovBaseViewMidi.cpp): opened for a parameter beside the control
    // clicked, hidden, refreshed while it shows that parameter. Nothing without a dialog; never throws.
    void ShowMidiAssignDialog(std::int32_t paramId, juce::Component* control);
    void HideMidiAssignDialog();
    void RefreshMidiAssignDialog(std::int32_t paramId);
    // Whether the X window is mapped and all its ancestors are (false for no window).
    static bool IsWindowViewable(unsigned long window);

private:
    void timerCallback() override { CheckVisibility(); }
    bool RebuildGuiHere();
    DarovViewComp* GetDarovRoot() const;

    BaseController* mController;
    unsigned long mParentWindow = 0;
    bool mResizeInProgress = false;
    int mHeightBeforeResize = 0;
    std::atomic<bool> mGuiVisible{false}; // what the controller was told last
    std::atomic<bool> mRenderingAllowed{true};
    float mContentScale = 0.0f;
    // The host's run loop driving the module while this view is attached; null without one.
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
};

} // namespace Velquin::WrapperLib
