/*
 * Joins a preset popup menu to a clickable text component. A press emits the opening signal, lets
 * the base class handle the click and then shows the menu; the answer comes back through
 * OnMenuAnswer, which applies the menu's selection with SetPreset. The selected id lives in the
 * popup menu, while mText holds the displayed name with any marker. Outside code runs during a
 * press and may delete the component, so mouseDown checks after each such step.
 */
#include "jucevelquinlib/src/Preset/GUI/PresetLoaderComponent.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <exception>
#include <map>
#include <memory>

namespace Velquin::JuceVelquinLib {

namespace {

const std::map<std::string, std::int32_t> kModes = {
    {"single", PresetPopupMenu::kSingle},
    {"multi", PresetPopupMenu::kMulti},
    {"all", PresetPopupMenu::kAll},
};

} // namespace

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager* presetManager,
                                             std::int32_t mode, bool displayMultiChild)
    : SmartComponent(name)
    , mPresetManager(presetManager)
    , mPopupMenu(presetManager, mode, displayMultiChild)
{
    RegisterSignal("PresetLoader_OpenPopup", &mOpenPopupSignal);
    RegisterSignal("CurrentPresetNameHovered", &mHoveredSignal);
    SetClickOnMouseDown(true);
}

PresetLoaderComponent* PresetLoaderComponent::Create(XmlNode* node, const std::string& name,
                                                     IPresetManager* presetManager)
{
    std::int32_t mode = PresetPopupMenu::kAll;
    if (const XmlAttributeCursor found = FindAttribute(node, "mode"))
    {
        const auto known = kModes.find(found->value());
        if (known != kModes.end())
            mode = known->second;
    }
    const bool multiChild = GetOptionalBoolAttribute(
        FindAttribute(node, "display-multi-child").Get(), name, true);
    auto loader = std::make_unique<PresetLoaderComponent>(name, presetManager, mode, multiChild);
    loader->mDisplayPresetName = GetOptionalBoolAttribute(
        FindAttribute(node, "display-preset-name").Get(), name, true);
    // Ownership passes to the caller. Until here the unique_ptr frees the loader if an attribute
    // reader throws.
    return loader.release();
}

void PresetLoaderComponent::SetPreset(const PresetDataId& id, bool notify)
{
    mPopupMenu.mSelectedId = id;
    if (mDisplayPresetName)
    {
        mText = id.mName;
        SetText(mText);
    }
    repaint();
    // The signal carries the component's name, so that a receiver with several loaders can tell
    // which one changed.
    if (notify)
        Emit(DeclarativeUI::BuiltInSignal::ComponentChanged, getName().toStdString());
}

void PresetLoaderComponent::RefreshModifiedMarker()
{
    if (mDisplayPresetName && mPresetManager)
    {
        const std::string marker = mPresetManager->GetModifiedMarker();
        // mText is empty until SetPreset has shown a name, and is then built from the selection.
        // With a marker "*", "Lead" becomes "Lead*"; a second call finds the marker at the end and
        // adds nothing.
        if (mText.empty())
            mText = mPopupMenu.mSelectedId.mName + marker;
        else if (!marker.empty() && !(marker.size() == 1 && mText.back() == marker.front()))
            mText += marker;
        SetText(mText);
    }
    repaint();
}

std::string PresetLoaderComponent::GetHoverText() const
{
    const PresetDataId& id = mPopupMenu.mSelectedId;
    if (id.mMulti != 1)
        return id.mName;
    return id.mName + " " + GetProductPartPrefix(mPopupMenu.mSelectedPart, id.mInstrument).mLabel;
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent&)
{
    mHoveredSignal(GetHoverText());
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent&)
{
    // An empty text tells receivers that no preset is hovered any more.
    mHoveredSignal(std::string());
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    // A press while the menu is open would start a second menu, whose answer would mix with the
    // first.
    if (!isEnabled() || mMenuOpen)
        return;
    // A slot or a click listener may delete this component; after that no member may be touched.
    const juce::Component::BailOutChecker alive(this);
    mOpenPopupSignal(getName().toStdString());
    if (alive.shouldBailOut())
        return;
    SmartComponent::mouseDown(event);
    if (alive.shouldBailOut())
        return;
    // On until the answer, which may come before ShowPopupMenu returns.
    mMenuOpen = true;
    SetForcedHover(true);
    repaint();
    try
    {
        // The answer may come after the component is gone; the pointer is then null and the answer
        // is dropped.
        juce::Component::SafePointer<PresetLoaderComponent> self(this);
        mPopupMenu.ShowPopupMenu(*this, PresetPopupMenu::kPackMenu, [self](int picked) {
            if (self != nullptr)
                self->OnMenuAnswer(picked);
        });
    }
    catch (const std::exception& e)
    {
        // No menu without the browser's catalogue; the press is ignored.
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString(), ": ", e.what());
        // Answer 0 clears mMenuOpen and the forced hover but keeps the preset. Without it the
        // loader would refuse every later press.
        OnMenuAnswer(0);
    }
}

void PresetLoaderComponent::OnMenuAnswer(std::int32_t picked)
{
    mMenuOpen = false;
    SetForcedHover(false);
    repaint();
    // The menu has already stored the pick in mSelectedId; SetPreset brings the text into line and
    // emits ComponentChanged.
    if (picked > 0)
        SetPreset(mPopupMenu.mSelectedId, true);
}

void PresetLoaderComponent::enablementChanged()
{
    // Alpha 0 makes the fill invisible while enabled; the disabled state lays its colour over the
    // component.
    SetForegroundFill(isEnabled() ? juce::Colour(0x00FFFFFFu) : GetDisableColour());
    SmartComponent::enablementChanged();
}

} // namespace Velquin::JuceVelquinLib
