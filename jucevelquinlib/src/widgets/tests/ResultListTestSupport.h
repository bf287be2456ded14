/*
 * Turns GUI XML into result lists and headers that a test can fill and inspect. BuildLists writes
 * the XML to a file, replaces the root and hands it with a pointer to the fixture's rows to a new
 * builder; that builder answers the two test tags with the test subclasses. Rows reach a list
 * through the shared pointer alone, so SetRows replaces the content first and then tells the
 * listeners. Drags end in the list's own records, where a test reads them back.
 */
#pragma once
// Result lists in GUI XML for the tests: a builder that makes a two-column list for the test tag
// "test-resultlist" and its header for "test-resultlistheader" (no product tag builds the bare classes),
// over rows that the fixture owns, with the clock and the keyboard's modifiers in the fixture's hands.
#include "WidgetTestSupport.h"

#include "basictools/StringUtils.h"

#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/ResultList.h"
#include "jucevelquinlib/src/widgets/ResultListHeader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {

struct TestRow
{
    std::string name;
    std::string detail;
    // A column other than 0 or 1 gives an empty string, so asking for one too many yields a blank
    // cell.
    std::string GetCell(int column) const { return column == 0 ? name : column == 1 ? detail : std::string(); }
};

// Two columns (60 % and 40 % of the inner width, the second right-justified); drags are recorded.
class TestResultList : public JuceVelquinLib::ResultList
{
public:
    TestResultList(const std::string& name, const JuceVelquinLib::ResultListAttributes& attributes,
                   JuceVelquinLib::ISRows* rows)
        : ResultList(name, attributes, rows)
    {
        // The resize comes first because the lines below index both columns.
        Columns().resize(2);
        Columns()[0].widthRatio = 0.6f;
        Columns()[0].paddingRatio = 0.02f;
        Columns()[1].widthRatio = 0.4f;
        Columns()[1].justification = juce::Justification::centredRight;
        SetDragEnabled(true);
    }
    // The base is not called, so no real drag and drop starts. The rows of each drag are appended,
    // while image and offset keep the latest drag's values.
    void StartDrag(juce::DragAndDropContainer*, const juce::Image& image, juce::Point<int> offset) override
    {
        drags.push_back(GetDraggedRows());
        dragImage = image;
        dragOffset = offset;
    }
    std::vector<std::vector<int>> drags;
    juce::Image dragImage;
    juce::Point<int> dragOffset;
};

// Repeats the list's ratios, padding and justification so that titles stand over their columns;
// change them in both classes together.
class TestResultListHeader : public JuceVelquinLib::ResultListHeader
{
public:
    TestResultListHeader(const std::string& name, const JuceVelquinLib::ResultListAttributes& attributes)
        : ResultListHeader(name, attributes)
    {
        Columns().resize(2);
        Columns()[0].widthRatio = 0.6f;
        Columns()[0].paddingRatio = 0.02f;
        Columns()[0].options = {"Name", "Author"};
        Columns()[0].optionText = "Name";
        Columns()[1].widthRatio = 0.4f;
        Columns()[1].justification = juce::Justification::centredRight;
        Columns()[1].options = {"Type", "Bank", "Date"};
        Columns()[1].optionText = "Type";
    }
};

class ResultListBuilder : public WidgetBuilder
{
public:
    ResultListBuilder(UI::SmartComponent* root, TestParamTable& table, WidgetParamExtras& extras,
                      JuceVelquinLib::ISRows* rows)
        : WidgetBuilder(root, table, extras), mRows(rows)
    {
    }
    // Gives null for a tag that is neither of the two. The list gets the rows, the header does
    // not.
    UI::SmartComponent* CreateFallbackComponent(XmlNode* node, const std::string& name) override
    {
        // Built from pointer and length, so the name needs no terminator in the XML text.
        const std::string tag(node->name(), node->name_size());
        if (tag == "test-resultlist")
            return new TestResultList(name, JuceVelquinLib::GetResultListAttributes(node, name, GetContext()), mRows);
        if (tag == "test-resultlistheader")
            return new TestResultListHeader(name, JuceVelquinLib::GetResultListAttributes(node, name, GetContext()));
        return nullptr;
    }

private:
    // Not owned: the rows must outlive the lists made with them.
    JuceVelquinLib::ISRows* mRows;
};

// The attributes every test list and header shares, as a predefined style "list".
inline const char* ResultListStyle()
{
    // The adjacent literals join into one string, so each continuation begins with a space to keep
    // its attribute apart from the one before.
    return R"(<predefined-styles><predefined-style title="list" title-color="FFF0E6C8" header-color="FFB8B0C8")"
           R"( bar-color="FF8A5CD0" font="RobotoCondensed-Regular.ttf" fontsize-title="13" fontsize="12" scrollbar-width="6")"
           R"( row-height="20" padding-x="0.02" bg-hover-color="FF33304A" bg-active-color="FF6A3CA8")"
           R"( text-hover-color="FFFFFFFF" text-active-color="FFFFF4D0" text-color-grey="FF9890A8")"
           R"( bg-color="FF1E1C26" text-color="FFE8E4F0"/></predefined-styles>)";
}

class ResultListFixture : public WidgetFixture
{
protected:
    // Builds `components` with the "list" style over the fixture's rows.
    bool BuildLists(const std::string& components, int width = 400, int height = 300)
    {
        const std::string text = "<rootnode>" + std::string(ResultListStyle()) + R"(<components x="0" y="0" w=")" +
                                 FormatNumber(width, NumberFormat::kFixed, 0) + R"(" h=")" + FormatNumber(height, NumberFormat::kFixed, 0) + "\">" + components +
                                 "</components></rootnode>";
        const std::string path = mEnv.WriteFile("gui/main.xml", text);
        // The builder was given the old root's pointer, so it goes before the next line destroys
        // that root.
        mBuilder.reset();
        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(width, height);
        mBuilder = std::make_unique<ResultListBuilder>(mRoot.get(), mTable, mExtras, &mRows);
        mBuilder->names = mNames;
        return mBuilder->BuildUI(path, "", false);
    }

    void SetRows(const std::vector<TestRow>& rows)
    {
        // The assignment comes before the notice, so listeners that read the rows at once find the
        // new ones.
        mRows.Rows() = rows;
        mRows.NotifyRowsChanged();
    }

    ShippedFontsFolder mFonts; // the style's font
    JuceVelquinLib::SRows<TestRow> mRows;
};

} // namespace Velquin::Testing
