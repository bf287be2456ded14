#pragma once
// The header of a result list: a title, a second line of free text, one caption per column, and per
// column a sort button ("<name> Sort Button <n>") and an option button ("<name> Sel Button <n>") whose menu
// picks the column's caption. Subclasses fill the columns in their constructor.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/ResultList.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnColumnOptionChanged(int column, std::uint64_t option) = 0;
        virtual void OnSortChanged(int column, std::uint64_t option, bool descending) = 0;
    };

    // Carets of the icon font: descending shows the upward one.
    static constexpr char kAscendingGlyph[] = "\xEF\x83\x97";  // U+F0D7
    static constexpr char kDescendingGlyph[] = "\xEF\x83\x98"; // U+F0D8

    ResultListHeader(const std::string& name, const ResultListAttributes& attributes);
    ~ResultListHeader() override;

    std::vector<ResultListColumn>& Columns() { return mColumns; }
    const std::vector<ResultListColumn>& Columns() const { return mColumns; }
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }

    void SetTitle(const std::string& title) { mTitle = title; repaint(); }
    const std::string& GetTitle() const { return mTitle; }
    void SetCountText(const std::string& text) { mCountText = text; repaint(); }
    const std::string& GetCountText() const { return mCountText; }
    std::uint64_t GetSortColumn() const { return mSortColumn; }
    bool IsReady() const { return mReady; }

    void SetSortColumn(std::uint64_t column);
    void SetColumnOption(std::uint64_t column, std::uint64_t option);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void Draw(juce::Graphics& g) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

protected:
    std::set<IListener*> mListeners;
    std::vector<ResultListColumn> mColumns;

private:
    void SortClicked(std::size_t column);
    void OptionClicked(std::size_t column);
    void ForgetButtons();

    bool mReady = false;
    std::string mTitle = "RESULTS";
    std::string mCountText;
    bool mDisplayTitle;
    juce::Colour mTitleColour;
    juce::Colour mHeaderColour;
    juce::Colour mBarColour;
    juce::Colour mActiveTextColour;
    juce::Colour mGreyTextColour;
    std::string mTitleFont;
    std::string mFont;
    float mTitleFontSize;
    float mFontSize;
    float mPadding;
    std::uint64_t mSortColumn = 0;
};

} // namespace Velquin::JuceVelquinLib
