// The preset menus' whole structure over a catalogue of packs with shared and case-varied names, multi
// presets and nameless ones: every text, item id, tick, enabled state, separator and submenu, and the entry
// behind every id, for each mode, kind and "FILTER" setting, compared with an approved dump.
#include "BrowserCatalogueFixture.h"
#include "MenuTestSupport.h"

#include "jucevelquinlib/src/Preset/GUI/PresetPopupMenu.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

const char* const kApprovedDump = VELQUIN_TEST_DATA_DIR "/../../src/PresetBrowser/GUI/tests/menus/preset-menus.txt";

// A menu's tree, one row a line, indented by depth: "id text", "text {" ... "}", "-".
void Dump(const juce::PopupMenu& menu, const std::string& indent, std::ostringstream& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
        {
            out << indent << "-\n";
            continue;
        }
        const std::string marks = std::string(item.isTicked ? " *" : "") + (item.isEnabled ? "" : " ~");
        if (item.subMenu == nullptr)
        {
            out << indent << item.itemID << " " << item.text.toStdString() << marks << "\n";
            continue;
        }
        out << indent << item.text.toStdString() << marks << " {\n";
        Dump(*item.subMenu, indent + "  ", out);
        out << indent << "}\n";
    }
}

class PresetMenuStructureTest : public BrowserCatalogueFixture
{
protected:
    PresetMenuStructureTest()
    {
        struct Extra
        {
            const char* name;
            const char* pack;
            bool factory;
            const char* type;
            std::int32_t multi;
            std::int32_t product = 0; // 0: the plug-in's own
        };
        // Besides the small catalogue: a user pack named as a factory one, packs and types whose names
        // differ only in case, multi presets, names in mixed case and one name in several packs.
        const Extra extras[] = {
            {"alpha Sweep", "Alpha", true, "Pad", 0},   {"Zeta Keys", "Alpha", true, "keys", 0},
            {"Beta Keys", "Alpha", true, "Keys", 0},    {"Combo", "Alpha", true, "Pad", 1},
            {"Lead One", "Alpha", true, "Lead", 0},     {"Mine", "Alpha", false, "Pad", 0},
            {"Combo User", "Alpha", false, "Bass", 1},  {"b Bass", "beta", true, "Bass", 0},
            {"A Bass", "beta", true, "Bass", 0},        {"Warm Pad", "beta", true, "Pad", 0},
            {"Organ 1", "My Bank", false, "keys", 0},   {"organ 2", "My Bank", false, "Keys", 0},
            {"Split", "My Bank", false, "Lead", 1},
            // A product whose multi presets have two parts, labelled by the product table.
            {"Duo", "Other", true, "Pad", 1, 7},        {"Solo", "Other", true, "Pad", 0, 7},
        };
        for (const Extra& extra : extras)
        {
            PresetDataId id = Id(CatalogueEntry{extra.name, extra.pack, extra.factory, extra.type});
            id.mMulti = extra.multi;
            if (extra.product != 0)
                id.mInstrument = extra.product;
            const std::string path = WritePreset(id, extra.factory ? "Factory" : "User");
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0) << extra.name;
        }
        SetCurrent("Deep Bass");
        mController->UpdateSmartFilledControllers(false);
        // The "FILTER" rows: the presets with "e" in their names, by name.
        mController->SetSearchText("e");
        mController->OnSortRequested(0, 1, true);
    }

    static std::vector<std::string> EntryTexts(const PresetPopupMenu& menu)
    {
        std::vector<std::string> texts;
        for (const PresetPopupMenu::Entry& entry : menu.GetEntries())
            texts.push_back(std::to_string(entry.mPreset) + "/" + std::to_string(entry.mPart));
        return texts;
    }

    std::string DumpAll()
    {
        struct Setting
        {
            const char* title;
            std::int32_t mode;
            bool multiChild;
            bool filter;
            const char* selected;
            const char* selectedPack;
            bool selectedFactory;
            std::int32_t selectedPart;
            std::int32_t product = 0; // of the current preset; 0: the plug-in's own
        };
        const Setting settings[] = {
            {"all, filter, Mono Bass selected", PresetPopupMenu::kAll, true, true, "Mono Bass", "Mono", true, 0},
            {"all, no filter, Mine of Alpha selected", PresetPopupMenu::kAll, true, false, "Mine", "Alpha", false, 0},
            {"multi, filter, Lead One of Alpha selected", PresetPopupMenu::kMulti, true, true, "Lead One", "Alpha",
             true, 0},
            {"single with parts, no filter, Combo part 1 selected", PresetPopupMenu::kSingle, true, false, "Combo",
             "Alpha", true, 1},
            {"single without parts, filter, Split selected", PresetPopupMenu::kSingle, false, true, "Split",
             "My Bank", false, 0},
            {"single with parts of product 7, no filter, Duo part 1 selected", PresetPopupMenu::kSingle, true, false,
             "Duo", "Other", true, 1, 7},
        };
        std::ostringstream out;
        for (const Setting& setting : settings)
            for (const std::int32_t kind : {PresetPopupMenu::kPackMenu, PresetPopupMenu::kTypeMenu})
            {
                mManager.Current().mId.mInstrument =
                    setting.product != 0 ? setting.product : Id("Deep Bass").mInstrument;
                PresetPopupMenu menu(&mManager, setting.mode, setting.multiChild);
                menu.mShowFilterMenu = setting.filter;
                PresetDataId selected = Id(CatalogueEntry{setting.selected, setting.selectedPack, setting.selectedFactory, ""});
                for (const PresetRow& row : mController->GetModel().mRows)
                    if (row.mId.mName == setting.selected && row.mId.mPack == setting.selectedPack)
                        selected.mType = row.mId.mType;
                menu.mSelectedId = selected;
                menu.mSelectedPart = setting.selectedPart;
                out << "=== " << setting.title << (kind == PresetPopupMenu::kPackMenu ? ": pack menu" : ": type menu")
                    << "\n";
                Dump(menu.BuildMenu(kind), "", out);
                out << "entries " << menu.GetEntries().size() << ", all types from " << menu.GetFirstAllTypesEntry()
                    << ", " << menu.GetAllTypesEntryCount() << " of them\n";
                // A step's entries, made without the items, are the menu's.
                PresetPopupMenu steps(&mManager, setting.mode, setting.multiChild);
                steps.mShowFilterMenu = setting.filter;
                steps.mSelectedId = selected;
                steps.mSelectedPart = setting.selectedPart;
                steps.BuildEntries(kind);
                EXPECT_EQ(EntryTexts(steps), EntryTexts(menu)) << setting.title << ", kind " << kind;
                EXPECT_EQ(steps.GetFirstAllTypesEntry(), menu.GetFirstAllTypesEntry()) << setting.title;
                EXPECT_EQ(steps.GetAllTypesEntryCount(), menu.GetAllTypesEntryCount()) << setting.title;
                std::int32_t id = 1;
                for (const PresetPopupMenu::Entry& entry : menu.GetEntries())
                {
                    const PresetDataId named = menu.GetEntryId(entry).value_or(PresetDataId());
                    out << id++ << ": " << named.mName << " / " << named.mPack
                        << (named.mIsFactory ? " (factory)" : " (user)") << " / " << named.mType << " / part "
                        << entry.mPart << "\n";
                }
            }
        return out.str();
    }
};

TEST_F(PresetMenuStructureTest, EveryMenuKeepsItsTextsIdsTicksSeparatorsSubmenusAndEntries)
{
    const std::string dump = DumpAll();
    std::ifstream approved(kApprovedDump);
    std::stringstream expected;
    expected << approved.rdbuf();
    if (expected.str() != dump)
    {
        const std::string received = ::testing::TempDir() + "preset-menus.received.txt";
        std::ofstream(received) << dump;
        ADD_FAILURE() << "the menus differ from " << kApprovedDump << "; this build's are in " << received;
    }
    // A second build of the same menu gives the same menu.
    EXPECT_EQ(DumpAll(), dump);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
