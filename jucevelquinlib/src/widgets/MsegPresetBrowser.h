#pragma once
// The MSEG preset browser ("msegpresetbrowser"): a strip of buttons, one per factory preset of the
// LocalPresetManager that names the browser as its handler, paged through a fixed row of slots with a left
// and a right scroll button. A preset click loads that preset into the parameter block the bound discrete
// parameter chooses (its index - 1), as one undo step, and shows a failure in the GUI's "MessagePopup".
// The slots, buttons and scroll buttons are the browser's own children, named after it (B_Slot1..,
// B_Preset1.., B_ScrollLeft, B_ScrollRight).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/actions/LocalPresetManager.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IUndoSystem;

namespace DeclarativeUI {
class UIBuilder;
class XmlBuildContext;
}

class MessagePopup;

class MsegPresetBrowser : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public LocalPresetManager::GuiHandler
{
public:
    // Bound to the node's "param"; "scroll-step" is plain integer text on the node (1 by default, and
    // at least 1).
    static MsegPresetBrowser* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    ~MsegPresetBrowser() override;

    // Throws CException without either scroll button.
    void UpdateAfterChildrenLoading() override;
    // Throws CException without a linked manager or when the buttons do not match its factory presets,
    // std::runtime_error without the "MessagePopup".
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

    // Shows the buttons of the page starting at the first visible one, in the slots.
    void UpdateVisiblePresets();
    // Loads factory preset `index` into the target (what a click on its button does).
    void LoadPreset(std::size_t index);
    // The load and what it answers; `undo` records it when given.
    void LoadPresetInto(LocalPresetManager& manager, std::size_t index, IUndoSystem* undo);

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;

    // ---- Read access (tests) ----
    std::uint64_t GetFirstVisible() const { return mFirstVisible; }
    std::int64_t GetTarget() const { return mTarget; }
    std::uint64_t GetScrollStep() const { return mScrollStep; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSlots() const { return mSlots; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetPresetButtons() const { return mPresetButtons; }
    DeclarativeUI::SmartComponent* GetLeftButton() const { return mLeft; }
    DeclarativeUI::SmartComponent* GetRightButton() const { return mRight; }

private:
    MsegPresetBrowser(const std::string& name, DeclarativeUI::UIBuilder* builder, std::int32_t paramId);
    // Stops listening to every known child and forgets them all.
    void ForgetChildren();

    DeclarativeUI::UIBuilder* mBuilder;
    std::vector<DeclarativeUI::SmartComponent*> mSlots;
    DeclarativeUI::SmartComponent* mLeft = nullptr;
    DeclarativeUI::SmartComponent* mRight = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPresetButtons;
    MessagePopup* mMessagePopup = nullptr;
    std::uint64_t mFirstVisible = 0;
    std::int64_t mTarget = 0;
    std::uint64_t mScrollStep = 1;
    boost::signals2::signal<void()> mPresetLoaded;
};

} // namespace Velquin::JuceVelquinLib
