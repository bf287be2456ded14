/*
 * Checks FeaturedPresetListModel, which keeps an ordered list of featured presets together with
 * counts by type and designer, and reads and writes it as an XML file. Drops, moves, removals and
 * saving work with a SoundDesigner alone, while importing looks the items up through the browser,
 * so tests that import call AttachThree first. Outcomes are reported through the designer's info
 * text and status, which the tests read next to the returned value. Two free functions, the
 * reordering of a vector and the title taken from a path, are tested from tables without the
 * fixture.
 */
#include "SoundDesignerTestSupport.h"

#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/SoundDesignManager/FeaturedPresetListModel.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::Column;
using JuceVelquinLib::Testing::ReadText;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

Names EntryNames(const std::vector<PresetDataId>& entries)
{
    Names names;
    for (const PresetDataId& entry : entries)
        names.push_back(entry.mName);
    return names;
}

class FeaturedPresetListTest : public SoundDesignerFixture
{
protected:
    static PresetDataId Id(const std::string& name, const std::string& type, const std::string& designer)
    {
        PresetDataId id = GoodId(name);
        id.mType = type;
        id.mDesigner = designer;
        return id;
    }

    // Three presets of the pack, as the catalogue lists them.
    std::vector<PresetDataId> AttachThree()
    {
        // Listed in this order, so index 0 is Alpha, 1 is Beta and 2 is Gamma. Ann has two presets
        // and Bob one, which gives the designer counts something to tell apart.
        Attach({Id("Alpha Pad", "Pad", "Ann"), Id("Beta Bass", "Bass", "Bob"), Id("Gamma Lead", "Lead", "Ann")});
        return mBrowser->GetPresetsByPackAndType(2, kPack, 2, std::string(), PresetBrowserController::kAnyInstrument);
    }

    std::string Item(const std::string& name) const
    {
        // The form of the path attribute in a list file: it starts with a slash and the product's
        // display name, and doesn't hold the root folder.
        return std::string("/") + kCurrentProductDisplayName + "/Factory/Deep Bass/" + name;
    }

    std::string WriteList(const std::string& name, const std::string& text) const
    {
        const std::string path = mRoot.Path() + "/" + name;
        // Binary mode keeps line ends as given on every platform.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(FeaturedPresetListTest, AnExportedListIsTheBrowsersFeaturedFileAndImportsBack)
{
    const std::vector<PresetDataId> listed = AttachThree();
    ASSERT_EQ(listed.size(), 3u);
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    // Filled in an order other than the catalogue's, so that a list which fell back to catalogue
    // order would fail the checks on the file and on the database.
    FeaturedPresetListModel featured(designer, "Featured");
    // Gamma, Alpha, Beta.
    ASSERT_TRUE(featured.DropEntry(listed[2], 0));
    ASSERT_TRUE(featured.DropEntry(listed[0], 1));
    ASSERT_TRUE(featured.DropEntry(listed[1], 2));

    const std::string file = ProductFolder() + "/presets.featured.xml";
    ASSERT_TRUE(featured.SaveFeaturedList(file));
    EXPECT_EQ(ReadText(file), "<rootnode>\n\t<item path=\"" + Item("Gamma Lead") + "\"/>\n\t<item path=\"" +
                                  Item("Alpha Pad") + "\"/>\n\t<item path=\"" + Item("Beta Bass") +
                                  "\"/>\n</rootnode>\n\n");

    // The browser reads the file as its own featured list, in the same order.
    auto controller = MakeController();
    controller->StartDatabaseUpdate(false);
    EXPECT_EQ(Column(controller->GetModel().GetDatabase(),
                     "SELECT pi.name FROM Featured f INNER JOIN Preset_Id pi ON pi.key_id = f.preset_key ORDER BY "
                     "f.featured_idx"),
              (Names{"Gamma Lead", "Alpha Pad", "Beta Bass"}));

    FeaturedPresetListModel candidate(designer, "Candidate");
    ASSERT_TRUE(candidate.LoadFeaturedList(file));
    // Equal entries in equal order show that saving and loading lose nothing, and the counts are
    // built again from the import.
    EXPECT_EQ(candidate.GetEntries(), featured.GetEntries());
    EXPECT_EQ(candidate.GetCounts().GetDesignerText(), "2 Ann\n1 Bob\n");
    EXPECT_EQ(GetFeaturedListTitle(file), "presets.featured");
}

TEST_F(FeaturedPresetListTest, ImportedItemsTwiceAreListedOnceAndCountedTwice)
{
    AttachThree();
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    FeaturedPresetListModel list(designer, "Featured");
    // The XML declaration and the comment before the root element must not disturb the import.
    // "Gone" isn't in the catalogue, yet it keeps a row, named "Preset Not Found".
    const std::string file =
        WriteList("list.xml", "<?xml version=\"1.0\"?>\n<!-- picked -->\n<rootnode><item path=\"" + Item("Beta Bass") +
                                  "\"/><item path=\"" + Item("Beta Bass") + "\"/><item path=\"" + Item("Gone") +
                                  "\"/></rootnode>");
    ASSERT_TRUE(list.LoadFeaturedList(file));
    EXPECT_EQ(EntryNames(list.GetEntries()), (Names{"Beta Bass", "Preset Not Found"}));
    EXPECT_EQ(list.GetCounts().GetTypeCounts().at("Bass"), 2);
    EXPECT_EQ(list.GetCounts().GetDesignerCounts().at("Bob"), 2);
}

TEST_F(FeaturedPresetListTest, AFileWithoutAListLeavesTheListEmptyAndSaysSo)
{
    const std::vector<PresetDataId> listed = AttachThree();
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    RecordingObserver observer;
    designer.AddObserver(&observer);
    struct Case
    {
        const char* name;
        const char* text; // null: no file
    };
    const Case cases[] = {
        {"broken.xml", "<rootnode><item path=\"/a\"></rootnode>"},
        {"text.xml", "just words"},
        {"comment.xml", "<!-- nothing else -->"},
        {"empty.xml", ""},
        {"missing.xml", nullptr},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.text ? WriteList(c.name, c.text) : mRoot.Path() + "/" + c.name;
        FeaturedPresetListModel list(designer, "Featured");
        // One entry is dropped in first, so the empty list afterwards shows that a failed import
        // clears what was there.
        ASSERT_TRUE(list.DropEntry(listed[0], 0));
        // Forgets what the drop reported, so that the single call counted below comes from the
        // import.
        observer.mCalls.clear();
        EXPECT_FALSE(list.LoadFeaturedList(path)) << c.name;
        EXPECT_TRUE(list.GetEntries().empty()) << c.name;
        EXPECT_TRUE(list.GetCounts().GetDesignerCounts().empty()) << c.name;
        EXPECT_EQ(designer.GetInfoText(), "Can't read featured list " + path);
        EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
        EXPECT_EQ(observer.mCalls.size(), 1u) << c.name;
    }
}

TEST_F(FeaturedPresetListTest, ImportNeedsTheBrowser)
{
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    FeaturedPresetListModel list(designer, "Featured");
    // Attach wasn't called, so there is no browser to look items up. That is an exception and not
    // the false an unreadable file gives, and it comes although the file doesn't exist either.
    EXPECT_THROW(list.LoadFeaturedList(mRoot.Path() + "/list.xml"), std::runtime_error);
}

TEST_F(FeaturedPresetListTest, DropsMovesAndRemovalsKeepTheCounts)
{
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    FeaturedPresetListModel list(designer, "Featured");
    // Before anything is added: the 14 types at 0, in byte order, and no designer.
    EXPECT_EQ(list.GetCounts().GetTypeText(), "0 Bass\n0 Brass\n0 Experimental\n0 Keys\n0 Lead\n0 Organ\n0 Pad\n"
                                              "0 Percussion\n0 Processed\n0 SFX\n0 Sequence\n0 Standard\n0 Strings\n"
                                              "0 Template\n");
    EXPECT_EQ(list.GetCounts().GetDesignerText(), "");

    const PresetDataId alpha = Id("Alpha Pad", "Pad", "Ann");
    const PresetDataId beta = Id("Beta Bass", "Bass", "Bob");
    const PresetDataId gamma = Id("Gamma Lead", "Lead", "Ann");
    EXPECT_TRUE(list.DropEntry(alpha, 0));
    EXPECT_TRUE(list.DropEntry(beta, 1));
    EXPECT_EQ(designer.GetInfoText(), "Added Beta Bass");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoSuccess);
    // Dropped at the top of the list.
    EXPECT_TRUE(list.DropEntry(gamma, 0));
    EXPECT_EQ(EntryNames(list.GetEntries()), (Names{"Gamma Lead", "Alpha Pad", "Beta Bass"}));

    // A preset already listed is refused wherever it is dropped; the list and its order stay.
    EXPECT_FALSE(list.DropEntry(beta, 0));
    EXPECT_EQ(designer.GetInfoText(), "Beta Bass is already in list");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(list.GetEntries().size(), 3u);

    // The third row above the first.
    list.MoveEntry(2, 0);
    EXPECT_EQ(EntryNames(list.GetEntries()), (Names{"Beta Bass", "Gamma Lead", "Alpha Pad"}));
    EXPECT_EQ(list.GetCounts().GetDesignerText(), "2 Ann\n1 Bob\n");

    // Bob's only preset goes: his line goes, its type stays at 0.
    EXPECT_TRUE(list.RemoveEntry(0));
    EXPECT_EQ(designer.GetInfoText(), "Removed Beta Bass");
    EXPECT_EQ(list.GetCounts().GetDesignerText(), "2 Ann\n");
    EXPECT_EQ(list.GetCounts().GetTypeCounts().at("Bass"), 0);
    // Two entries are left, at 0 and 1, so index 2 is past the end: false, and nothing is removed.
    EXPECT_FALSE(list.RemoveEntry(2));
    EXPECT_EQ(EntryNames(list.GetEntries()), (Names{"Gamma Lead", "Alpha Pad"}));

    // The folder in this path doesn't exist, so the file can't be opened for writing.
    const std::string nowhere = mRoot.Path() + "/missing/list.xml";
    EXPECT_FALSE(list.SaveFeaturedList(nowhere));
    EXPECT_EQ(designer.GetInfoText(), "Can't write featured list " + nowhere);
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
}

TEST(FeaturedPresetListMoves, AnEntryEndsBeforeTheOneAtTheInsertionIndex)
{
    struct Case
    {
        int from;
        int insertion;
        std::string order;
    };
    // The insertion index names a gap, counted before the entry is taken out. Moving A from 0 to
    // gap 2 puts it before C, giving "BACD", and gap 4 is the end of the list. The gaps on both
    // sides of an entry, 1 and 2 for B, leave it in place. A start of 4 or -1 or a gap of 5 is out
    // of range for four entries and changes nothing.
    const Case cases[] = {
        {2, 0, "CABD"}, {0, 2, "BACD"}, {0, 4, "BCDA"}, {1, 1, "ABCD"}, {1, 2, "ABCD"},
        {3, 1, "ADBC"}, {4, 0, "ABCD"}, {0, 5, "ABCD"}, {-1, 0, "ABCD"},
    };
    for (const Case& c : cases)
    {
        std::vector<PresetDataId> entries;
        for (const char* name : {"A", "B", "C", "D"})
            entries.emplace_back("Pack", name, "Pad", "Ann");
        MoveFeaturedEntry(entries, c.from, c.insertion);
        std::string order;
        for (const PresetDataId& entry : entries)
            order += entry.mName;
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.insertion;
    }
}

TEST(FeaturedPresetListTitles, TheFileNameWithoutItsExtension)
{
    // Both kinds of slash separate folders, and only the part after the last dot goes:
    // "Pads.v2.xml" keeps "Pads.v2". A name without a dot stays whole.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ann/Best Of.xml", "Best Of"},
        {"C:\\lists\\Pads.v2.xml", "Pads.v2"},
        {"/home/ann/NoExtension", "NoExtension"},
        {"Plain.xml", "Plain"},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(GetFeaturedListTitle(path), title) << path;
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
