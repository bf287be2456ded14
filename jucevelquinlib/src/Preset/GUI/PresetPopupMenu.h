#pragma once
// The cascading preset menus of the loaders and the toolbar: packs, then types, then presets, with "ALL
// PACKS", "ALL TYPES" and a "FILTER" submenu of the browser's current result rows. Every selectable item
// stands for one entry of a flat list kept beside the menu; the item id is the entry's 1-based position.
// Building without showing gives the owners that list to step through. The menu reads of each preset only
// what it shows and groups by, with its catalogue key; an entry's whole identity is read by that key when
// it is asked for (a pick, a step), from the list the menu keeps until the next build or
// PresetManagerChanged.
// A shown menu is read and built on a job of its own (a thread with its own connection to the catalogue),
// so that a large catalogue never holds the message thread; it shows when ready. The menu answers by
// callback; the id is checked against the entries at the answer, since a PresetManagerChanged in between
// clears them.
// Thread: message (the job keeps to its own build).
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
        std::uint32_t mPreset = 0; // one preset of the build (a "FILTER" row for kFilterPart), however many
                                   // items name it
        std::int32_t mPart = 0;
    };

    // Registers with the preset manager (when there is one) until destruction.
    PresetPopupMenu(IPresetManager* presetManager, std::int32_t mode, bool displayMultiChild);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    // Builds the menu of a kind (any other kind: an empty menu) and the entries, here and now. Throws
    // std::runtime_error "The preset Browser Controller hasn't been created yet" without a browser
    // controller.
    juce::PopupMenu BuildMenu(std::int32_t kind);
    // The entries BuildMenu would make, here and now, without the menu's items: what a step walks. Throws
    // as BuildMenu.
    void BuildEntries(std::int32_t kind);
    // Builds the menu on the job and shows it when ready, attached to the anchor when set, else at the
    // mouse; `answer` gets the picked id (the pick is then the selected entry), or 0 for a dismissal, an id
    // that matches no entry, or a request that a later one replaced. Throws as BuildMenu, before anything
    // starts.
    void ShowPopupMenu(juce::Component& owner, std::int32_t kind, DeclarativeUI::AsyncPopups::Answer answer);
    // A requested menu is still being built.
    bool IsBuilding() const { return mPending != nullptr; }
    // The check at the answer: r when it names an entry (which becomes the selection), else 0 (logged
    // when positive).
    std::int32_t AcceptResult(std::int32_t result);

    // --- IPresetManager::IListener
    void PresetManagerChanged() override;
    void CurrentPresetChanged() override {}

    const std::vector<Entry>& GetEntries() const;
    // The identity an entry of GetEntries names: a "FILTER" row's as the browser listed it, a preset's as the
    // catalogue lists it now (read by its key). Nothing (logged) when the catalogue no longer holds it.
    std::optional<PresetDataId> GetEntryId(const Entry& entry) const;
    // The first entry that names the identity, of the part (any for kAnyPart); -1 when none.
    static constexpr std::int32_t kAnyPart = -2;
    std::int32_t FindEntry(const PresetDataId& id, std::int32_t part) const;
    std::int32_t GetFirstAllTypesEntry() const;
    std::int32_t GetAllTypesEntryCount() const;
    std::int32_t GetInstrument() const { return mInstrument; }
    std::int32_t GetMode() const { return mMode; }

    PresetDataId mSelectedId;
    std::int32_t mSelectedPart = 0;
    bool mShowFilterMenu = true;
    juce::Component* mAnchor = nullptr; // not owned

private:
    struct Build;
    class Builder;
    class Job;
    struct Request;
    PresetBrowserController& Controller() const;
    void ChooseInstrument();
    // A build of this menu's settings, with the "FILTER" rows copied (they change on this thread).
    std::shared_ptr<Build> StartBuild(std::int32_t kind);
    void Post(std::shared_ptr<Build> build);
    void OnBuilt(std::shared_ptr<Build> build);
    // Lets the job free what a build holds, off this thread.
    void Dispose(std::shared_ptr<Build> build);
    void Show(juce::Component& owner, juce::PopupMenu menu, DeclarativeUI::AsyncPopups::Answer answer);

    IPresetManager* mPresetManager;
    std::int32_t mMode;
    bool mDisplayMultiChild;
    std::int32_t mInstrument = 1;
    std::int32_t mModeFilter = 2;
    // The last build: the entries and the identities they name.
    std::shared_ptr<Build> mBuilt;
    // The shown request that waits for its build.
    std::unique_ptr<Request> mPending;
    // Made at the first shown menu; it reads through the browser controller, which outlives this menu as
    // it outlives every widget.
    std::shared_ptr<Job> mJob;
    std::shared_ptr<PresetPopupMenu*> mAlive; // the job's answers reach this menu while it lives
};

} // namespace Velquin::JuceVelquinLib
