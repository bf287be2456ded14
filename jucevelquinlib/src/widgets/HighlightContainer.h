#pragma once
// A sound design tip around one control and its label ("highlightcontainer"): the tip is a range of the
// control's travel kept in a data parameter (two floats, (-1, -1) for none), shown while tips are active,
// created and removed with a small edit button in edit mode. Three switches shared by every container and
// the tips menu drive it: "highlight-on", "highlight-edit", "highlight-hover"; "highlighted-region" is the
// container's own tip (the control's own region parameter with the "knob" method).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;
class Highlightable;
class HighlightOverlay;

enum class HighlightMethod : std::int32_t
{
    kKnob = 0,
    kBorder = 1,
    kNone = 2,
};

enum class LabelHighlightMethod : std::int32_t
{
    kTextColour = 0,
    kToggle = 1,
    kOpenClose = 2,
};

class HighlightContainer : public DeclarativeUI::SmartComponent,
                           public DeclarativeUI::IViewControlledWithParamList,
                           public DeclarativeUI::ISmartComponentListener
{
public:
    enum Role : std::size_t
    {
        kOn = 0,
        kEdit = 1,
        kHover = 2,
        kRegion = 3,
    };
    static constexpr juce::uint32 kHoverBackground = 0x90000000u;
    static constexpr int kRegionBytes = 2 * static_cast<int>(sizeof(float));

    // Throws CException: an unknown method word, no overlay built before it (or one of another type), a
    // role without a parameter.
    static HighlightContainer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    HighlightContainer(const std::string& name, const std::string& compName, const std::string& labelName,
                       DeclarativeUI::IParameterControllerGenerator* generator, DeclarativeUI::ParamListSpec&& spec);
    ~HighlightContainer() override;

    // The XML's colour, methods, "hover-only", the edit button's bounds; then registers with the overlay.
    virtual void ReadAttributes(XmlNode* node, const XmlNode* style, const std::string& name,
                                DeclarativeUI::XmlBuildContext& context);
    virtual void UpdateBackground();
    virtual void SetMouseOver(bool over);
    virtual void UpdateEditButton();

    // Finds the control (throws CException when there is none or, with "knob", when it has no range).
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(juce::Component* root) override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void UpdateViewFromModel(std::int32_t paramId) override;
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    using DeclarativeUI::IViewControlled::CreateSignal;
    using DeclarativeUI::IViewControlled::CreateSlot;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    void RemoveHighlight();
    void SetEditButtonBounds(int x, int y, int w, int h);

    // The shared predicates.
    bool HasTip();
    bool TipsActive();
    bool IsHighlighted() { return TipsActive() && HasTip(); }

    Button* GetEditButton() const { return mEditButton; }
    juce::Component* GetControl() const { return mControl.getComponent(); }
    juce::Colour GetHighlightColour() const { return mHighlightColour; }
    juce::Colour GetLabelColour();
    HighlightMethod GetMethod() const { return mMethod; }
    LabelHighlightMethod GetLabelMethod() const { return mLabelMethod; }
    bool IsHoverOnly() const { return mHoverOnly; }
    bool IsMouseOver() const { return mMouseOver; }
    bool GetHasHighlight() const { return mHasHighlight; }
    const std::string& GetCompName() const { return mCompName; }
    const std::string& GetLabelName() const { return mLabelName; }

    // The overlay goes first: the container stops reaching it.
    void ForgetOverlay(HighlightOverlay* overlay);

    // One host gesture per write: begin, set, end.
    // The controller of a role's parameter, null when the role is unbound (-1). Internal parameters' ids
    // have the top bit set: they are negative as int32 and bound all the same.
    static DeclarativeUI::IParameterController* RoleController(DeclarativeUI::IViewControlled& view, std::int32_t id);
    static void WriteValue(DeclarativeUI::IViewControlled& view, std::int32_t id, float value);
    static void WriteData(DeclarativeUI::IViewControlled& view, std::int32_t id, const void* data, std::size_t size);

private:
    std::int32_t RoleId(Role role) const;
    float RoleValue(Role role);
    void UpdateHighlight();
    void UpdateHasHighlight();
    void ListenTo(DeclarativeUI::SmartComponent& component, bool listen);

    juce::Colour mHighlightColour{0xFFFFFF00u};
    std::string mCompName;
    std::string mLabelName;
    Button* mEditButton = nullptr; // an owned child
    std::array<int, 4> mEditBounds{{-1, -1, -1, -1}};
    juce::Component::SafePointer<juce::Component> mControl;
    juce::Component::SafePointer<juce::Component> mLabel;
    Highlightable* mHighlightable = nullptr;
    juce::Colour mSavedBorderColour{0x00FFFFFFu};
    juce::Colour mSavedLabelColour{0x00FFFFFFu};
    bool mMouseOver = false;
    bool mGlobalListener = false;
    bool mHasHighlight = false;
    HighlightMethod mMethod = HighlightMethod::kKnob;
    LabelHighlightMethod mLabelMethod = LabelHighlightMethod::kTextColour;
    bool mHoverOnly = false;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasHighlightSignal;
    HighlightOverlay* mOverlay = nullptr;
};

} // namespace Velquin::JuceVelquinLib
