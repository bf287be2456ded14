#pragma once
// "simple_browser_toolbar_preset": the preset toolbar whose type button opens a small filter menu instead
// of the preset menus: "ALL", a submenu of the banks and one of the types. A choice sets the browser's
// bank or type filter (the other one is emptied) and refilters the list.
// Thread: message.
#include "jucevelquinlib/src/PresetBrowser/GUI/BrowserToolbarPreset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::BrowserViews {

class SimpleBrowserToolbarPreset : public BrowserToolbarPreset
{
public:
    // What the filter menu offered: id 1 "ALL", then the banks from id 2, then the types.
    struct FilterMenu
    {
        juce::PopupMenu menu;
        std::vector<std::string> packs;
        std::vector<std::string> types;
    };

    SimpleBrowserToolbarPreset(const std::string& name, IPresetManager* presetManager, std::string extension,
                               std::int32_t slot);
    static SimpleBrowserToolbarPreset* Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder);

    void ShowTypeMenu() override;
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" without one.
    FilterMenu BuildFilterMenu() const;
    // 0 (dismissed) or an id the menu did not offer changes nothing.
    void HandleFilterMenuItem(int id, const FilterMenu& shown);
    std::int32_t GetFilterMode() const { return mFilterMode; }

private:
    PresetBrowserController& Controller() const;

    IPresetManager* mManager;
    std::int32_t mFilterMode = 0; // 0: nothing chosen here, 1: a bank, 2: a type
};

} // namespace Velquin::JuceVelquinLib::BrowserViews
