#pragma once
// "presetloader": shows one preset's name and lets the user pick another from the preset menus (packs,
// types, presets). It loads nothing: a pick becomes its selected preset and is announced through
// ComponentChanged, so that its owner loads it. It also reports hovering ("CurrentPresetNameHovered")
// and the opening of its menu ("PresetLoader_OpenPopup"). It shows itself on while its menu is open.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

#include <boost/signals2/signal.hpp>

#include <string>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

namespace DeclarativeUI {
class XmlBuildContext;
}

class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    PresetLoaderComponent(const std::string& name, IPresetManager* presetManager, std::int32_t mode,
                          bool displayMultiChild);

    // Reads "mode" ("single", "multi", "all"; anything else "all"), "display-multi-child" and
    // "display-preset-name" (both "0" or "1", default 1; other texts throw the XML reader's exception).
    static PresetLoaderComponent* Create(XmlNode* node, const std::string& name, IPresetManager* presetManager);

    // The preset becomes the selection (the part stays); the text follows when display-preset-name is on.
    void SetPreset(const PresetDataId& id, bool notify);
    // Appends the preset manager's modified marker once; never removes it.
    void RefreshModifiedMarker();
    // The hover text: the name, and for a multi preset the label of the selected part.
    std::string GetHoverText() const;

    PresetPopupMenu& GetPopupMenu() { return mPopupMenu; }
    bool IsMenuOpen() const { return mMenuOpen; }
    bool GetDisplayPresetName() const { return mDisplayPresetName; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

private:
    void OnMenuAnswer(std::int32_t picked);

    IPresetManager* mPresetManager;
    bool mDisplayPresetName = true;
    PresetPopupMenu mPopupMenu;
    bool mMenuOpen = false;
    std::string mText;
    boost::signals2::signal<void(const std::string&)> mOpenPopupSignal;
    boost::signals2::signal<void(const std::string&)> mHoveredSignal;
};

} // namespace Velquin::JuceVelquinLib
