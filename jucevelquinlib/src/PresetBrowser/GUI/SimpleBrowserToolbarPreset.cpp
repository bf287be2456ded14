/*
 * Turns one popup with ALL, a bank submenu and a type submenu into a filter on the preset browser.
 * ShowTypeMenu takes a snapshot of the names through BuildFilterMenu, shows the menu and later
 * hands that same snapshot to HandleFilterMenuItem, so an id is decoded against the lists the user
 * saw and not against a new query. mFilterMode records which kind of entry was chosen last and
 * decides which entry is ticked next time. The browser controller is looked up again for each
 * operation, and its absence is an exception that ShowTypeMenu logs.
 */
#include "jucevelquinlib/src/PresetBrowser/GUI/SimpleBrowserToolbarPreset.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <exception>
#include <memory>
#include <stdexcept>

namespace Velquin::JuceVelquinLib::BrowserViews {

using namespace DeclarativeUI;

namespace {
constexpr std::int32_t kAny = 2; // every pack, any mode, factory and user packs
}

SimpleBrowserToolbarPreset::SimpleBrowserToolbarPreset(const std::string& name, IPresetManager* presetManager,
                                                       std::string extension, std::int32_t slot)
    : BrowserToolbarPreset(name, presetManager, std::move(extension), false, slot)
    , mManager(presetManager)
{
}

SimpleBrowserToolbarPreset* SimpleBrowserToolbarPreset::Create(XmlNode* node, const std::string& name,
                                                               UIBuilder& builder)
{
    XmlBuildContext& context = builder.GetContext();
    const std::string extension = UIBuilderUtils::GetStringAttribute("extension", node, nullptr, "", context.mStringConstants);
    auto toolbar = std::make_unique<SimpleBrowserToolbarPreset>(name, builder.GetPresetManager(), extension,
                                                                static_cast<std::int32_t>(context.mSlotIndex));
    // The unique_ptr keeps the toolbar from leaking when reading the attributes throws; ownership
    // passes to the caller only on success.
    ReadAttributes(*toolbar, node, builder);
    return toolbar.release();
}

PresetBrowserController& SimpleBrowserToolbarPreset::Controller() const
{
    // The getter is called only once the manager reports a controller that is not deferred. A
    // controller of another type gives null from the cast and ends in the same exception.
    auto* controller = mManager && !mManager->IsPresetBrowserDeferred() && mManager->HasPresetBrowserController()
                           ? dynamic_cast<PresetBrowserController*>(&mManager->GetPresetBrowserController())
                           : nullptr;
    if (!controller)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

SimpleBrowserToolbarPreset::FilterMenu SimpleBrowserToolbarPreset::BuildFilterMenu() const
{
    PresetBrowserController& controller = Controller();
    const std::int32_t product = GetCurrentProductIndex();
    FilterMenu shown;
    shown.packs = controller.GetPackNamesOfInstrument(kAny, kAny, product);
    shown.types = controller.GetTypesOfPack(kAny, std::string(), kAny, product);
    const std::vector<std::string> packs = controller.GetPacksController().GetSelectedItems();
    const std::vector<std::string> types = controller.GetTypesController().GetSelectedItems();
    // Only the first selected name of each pane is compared for the tick, even when a pane holds
    // several.
    const std::string pack = packs.empty() ? std::string() : packs.front();
    const std::string type = types.empty() ? std::string() : types.front();

    // With both lists empty no other entry could carry the tick, so ALL gets it whatever the mode.
    shown.menu.addItem(1, "ALL", true, mFilterMode == 0 || (shown.packs.empty() && shown.types.empty()));
    shown.menu.addSeparator();
    // Ids run on from the banks into the types: with 3 banks and 2 types the banks get 2 to 4 and
    // the types 5 and 6. HandleFilterMenuItem repeats this arithmetic, so the two must change
    // together.
    int id = 2;
    juce::PopupMenu banks;
    for (const std::string& name : shown.packs)
        banks.addItem(id++, juce::String::fromUTF8(name.c_str()), true, mFilterMode == 1 && name == pack);
    shown.menu.addSubMenu("Banks", banks);
    juce::PopupMenu typeMenu;
    for (const std::string& name : shown.types)
        typeMenu.addItem(id++, juce::String::fromUTF8(name.c_str()), true, mFilterMode == 2 && name == type);
    shown.menu.addSubMenu("Types", typeMenu);
    return shown;
}

void SimpleBrowserToolbarPreset::ShowTypeMenu()
{
    Button* button = GetTypeButton();
    if (!button)
        return;
    std::shared_ptr<FilterMenu> shown;
    try
    {
        shown = std::make_shared<FilterMenu>(BuildFilterMenu());
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kPreset, CLog::kError, e.what());
        return;
    }
    auto request = std::make_unique<MenuRequest>();
    request->menu = shown->menu;
    request->targetArea = button->getScreenBounds();
    button->SetToggleState(true, false);
    // The toolbar can be deleted while the menu is open; the safe pointer then reads as null and
    // the callback does nothing.
    juce::Component::SafePointer<SimpleBrowserToolbarPreset> self(this);
    AsyncPopups::ShowMenu(*this, std::move(request), [self, shown](int id) {
        if (self == nullptr)
            return;
        if (Button* typeButton = self->GetTypeButton())
            typeButton->SetToggleState(false, false);
        try
        {
            self->HandleFilterMenuItem(id, *shown);
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "filter menu: ", e.what());
        }
    });
}

void SimpleBrowserToolbarPreset::HandleFilterMenuItem(int id, const FilterMenu& shown)
{
    const int packCount = static_cast<int>(shown.packs.size());
    const int typeCount = static_cast<int>(shown.types.size());
    // With 3 banks and 2 types the last valid id is 6.
    if (id <= 0 || id > 1 + packCount + typeCount)
        return;
    // Fetched before mFilterMode changes, so a missing controller leaves the mode as it was.
    PresetBrowserController& controller = Controller();
    std::vector<std::string> packs;
    std::vector<std::string> types;
    if (id == 1)
        mFilterMode = 0;
    else if (id < 2 + packCount)
    {
        packs = {shown.packs[static_cast<std::size_t>(id - 2)]};
        mFilterMode = 1;
    }
    else
    {
        // With 3 banks, id 5 gives 5 - 2 - 3 = 0, the first type.
        types = {shown.types[static_cast<std::size_t>(id - 2 - packCount)]};
        mFilterMode = 2;
    }
    // Both panes are written on every choice, so ALL clears both. The list is refreshed once,
    // after the two selections agree.
    controller.GetPacksController().SetSelectedItems(packs, false);
    controller.GetTypesController().SetSelectedItems(types, false);
    controller.UpdatePresetList(true, true);
}

} // namespace Velquin::JuceVelquinLib::BrowserViews
