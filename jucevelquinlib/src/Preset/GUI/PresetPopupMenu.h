#pragma once
// The cascading preset menus of the loaders and the toolbar: packs, then types, then presets, with "ALL
// PACKS", "ALL TYPES" and a "FILTER" submenu of the browser's current result rows. Every selectable item
// stands for one entry of a flat list kept beside the menu; the item id is the entry's 1-based position.
// Building without showing gives the owners that list to step through. An entry's identity lives in the
// menu, beside the list, until the next build or PresetManagerChanged.
// The menu answers by callback; the id is checked against the entries at the answer, since a
// PresetManagerChanged in between clears them.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class PresetBrowserController;

class PresetPopupMenu : public IPresetManager::IListener
{
public:
    enum Mode : std::int32_t
    {
        kSingle = 0,
        kMulti = 1,
        kAll = 2,
    };
    enum Kind : std::int32_t
    {
        kPackMenu = 0,
        kTypeMenu = 1,
    };
    // Part index of an entry of the "FILTER" submenu.
    static constexpr std::int32_t kFilterPart = -1;

    struct Entry
    {
        const PresetDataId& mId; // one preset, however many items name it
        std::int32_t mPart = 0;
    };

    // Registers with the preset manager (when there is one) until destruction.
    PresetPopupMenu(IPresetManager* presetManager, std::int32_t mode, bool displayMultiChild);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Builds the menu of a kind (any other kind: an empty menu) and the entries. Throws std::runtime_error
    // "The preset Browser Controller hasn't been created yet" without a browser controller.
    juce::PopupMenu BuildMenu(std::int32_t kind);
    // Builds and shows the menu, attached to the anchor when set, else at the mouse; `answer` gets the
    // picked id (the pick is then the selected entry), or 0 for a dismissal or an id that matches no entry.
    // Throws as BuildMenu, before anything shows.
    void ShowPopupMenu(juce::Component& owner, std::int32_t kind, DeclarativeUI::AsyncPopups::Answer answer);
    // The check at the answer: r when it names an entry (which becomes the selection), else 0 (logged
    // when positive).
    std::int32_t AcceptResult(std::int32_t result);

    // --- IPresetManager::IListener
    void PresetManagerChanged() override;
    void CurrentPresetChanged() override {}

    const std::vector<Entry>& GetEntries() const { return mEntries; }
    std::int32_t GetFirstAllTypesEntry() const { return mFirstAllTypesEntry; }
    std::int32_t GetAllTypesEntryCount() const { return mAllTypesEntryCount; }
    std::int32_t GetInstrument() const { return mInstrument; }
    std::int32_t GetMode() const { return mMode; }

    PresetDataId mSelectedId;
    std::int32_t mSelectedPart = 0;
    bool mShowFilterMenu = true;
    juce::Component* mAnchor = nullptr; // not owned

private:
    PresetBrowserController& Controller() const;
    void ChooseInstrument();
    // What every submenu of a build shares, converted once: the texts, the types and the "FILTER" rows.
    void PrepareBuild();
    void ClearBuild();
    void BuildPackMenu(juce::PopupMenu& menu);
    // Presets of mAllPresets by their positions there, in its order.
    using Selection = std::vector<std::uint32_t>;
    Selection AllPresets() const;
    juce::PopupMenu BuildTypeMenu(const Selection& presets);
    juce::PopupMenu BuildPresetMenu(const std::uint32_t* begin, const std::uint32_t* end);
    juce::PopupMenu BuildFilterMenu();
    bool IsTicked(const PresetDataId& id) const;
    std::int32_t NextId() const { return static_cast<std::int32_t>(mEntries.size()) + 1; }

    IPresetManager* mPresetManager;
    std::int32_t mMode;
    bool mDisplayMultiChild;
    std::int32_t mInstrument = 1;
    std::int32_t mModeFilter = 2;
    std::vector<Entry> mEntries;
    // The identities the entries name: the presets read and the "FILTER" rows, neither resized while
    // entries name them.
    std::vector<PresetDataId> mAllPresets;
    std::vector<PresetDataId> mFilterIds;
    // While a menu is built: each preset's place in it (Shape), text and type (an index into the type
    // lists), the types' names and keys (SQLite's LOWER), the "FILTER" rows' texts and the parts' labels.
    // The submenus read these small lists, not the identities, which lie far apart in a large catalogue.
    enum class Shape : std::uint8_t
    {
        kNone,          // a playlist's preset, or a multi's parts that this menu does not show
        kIdOnly,        // without a name: an id without an item
        kItem,
        kTickedItem,
        kParts,         // a multi's parts, by their labels
        kPartsSameName, // ... of the selected preset's name
    };
    std::vector<Shape> mShapes;
    std::vector<juce::String> mNames;
    std::vector<std::uint32_t> mTypeOf;
    std::vector<std::string> mTypeNames;
    std::vector<std::string> mTypeKeys;
    std::vector<juce::String> mFilterNames;
    std::vector<juce::String> mPartLabels;
    std::int32_t mFirstAllTypesEntry = 0;
    std::int32_t mAllTypesEntryCount = 0;
};

} // namespace Velquin::JuceVelquinLib
