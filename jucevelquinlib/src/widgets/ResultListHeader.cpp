/*
 * Paints a column header and turns clicks on its buttons into sort and option events for its
 * listeners. The buttons are child components looked up by name after loading, and the header
 * registers itself on them as a listener. A sort click updates that column's direction, tells the
 * listeners and then recolours the buttons; an option click opens a menu whose answer arrives in a
 * callback. Column positions come from LayOutColumns on a bounds update, and Draw reuses them, so
 * both derive the side padding the same way.
 */
#include "jucevelquinlib/src/widgets/ResultListHeader.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AsyncPopups.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

ResultListHeader::ResultListHeader(const std::string& name, const ResultListAttributes& attributes)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mDisplayTitle(attributes.displayTitle),
      mTitleColour(attributes.titleColour),
      mHeaderColour(attributes.headerColour),
      mBarColour(attributes.barColour),
      mActiveTextColour(attributes.activeTextColour),
      mGreyTextColour(attributes.greyTextColour),
      mTitleFont(attributes.titleFont),
      mFont(attributes.font),
      mTitleFontSize(attributes.titleFontSize),
      mFontSize(attributes.fontSize),
      mPadding(attributes.paddingX)
{
    // Each slot just stores the parsed colour; Draw reads it at the next paint, so the repaint is
    // what makes the change visible.
    RegisterSlot<void(const std::string&)>("SetTitleColor", std::function<void(const std::string&)>(
                                                                [this](const std::string& text) {
                                                                    mTitleColour = ParseHexColour(text);
                                                                    repaint();
                                                                }));
    RegisterSlot<void(const std::string&)>("SetTextActiveColor", std::function<void(const std::string&)>(
                                                                     [this](const std::string& text) {
                                                                         mActiveTextColour = ParseHexColour(text);
                                                                         repaint();
                                                                     }));
}

ResultListHeader::~ResultListHeader()
{
    ForgetButtons();
}

// Deregisters from each button found and nulls its pointer, so a second call does nothing and no
// click can match a forgotten button.
void ResultListHeader::ForgetButtons()
{
    for (ResultListColumn& column : mColumns)
        for (Button** button : {&column.sortButton, &column.optionButton})
            if (*button != nullptr)
            {
                (*button)->RemoveListener(this);
                *button = nullptr;
            }
}

// Needs the columns filled and the children created. Meant to run once: another run would divide
// the font sizes again.
void ResultListHeader::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        // Button names count from 1 while the vector counts from 0: column 0 of a header named
        // "Hits" looks for "Hits Sort Button 1". A missing button, or a child of another type,
        // leaves the pointer null.
        const std::string number = FormatNumber(static_cast<double>(i + 1), NumberFormat::kFixed, 0);
        ResultListColumn& column = mColumns[i];
        column.sortButton = dynamic_cast<Button*>(GetChildByName(name + " Sort Button " + number, true));
        column.optionButton = dynamic_cast<Button*>(GetChildByName(name + " Sel Button " + number, true));
        for (Button* button : {column.sortButton, column.optionButton})
            if (button != nullptr)
                button->AddListener(this);
    }
    // Turns the font sizes into fractions of the width at loading, which Draw multiplies by the
    // current width. Size 16 at width 512 becomes 0.03125, and gives 32 once the header is 1024
    // wide.
    if (getWidth() > 0)
    {
        mTitleFontSize /= static_cast<float>(getWidth());
        mFontSize /= static_cast<float>(getWidth());
    }
    SetSortColumn(0);
    mReady = true;
}

void ResultListHeader::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // With width 200 and mPadding 0.125, p is 25 and the columns share the 150 pixels between the
    // two margins.
    const int p = static_cast<int>(static_cast<float>(getWidth()) * mPadding);
    LayOutColumns(mColumns, p, getWidth() - 2 * p);
}

// Marks the column by colour alone: its direction stays as it is and no listener is told. An index
// out of range changes nothing.
void ResultListHeader::SetSortColumn(std::uint64_t column)
{
    if (column >= mColumns.size())
        return;
    mSortColumn = column;
    for (std::size_t i = 0; i < mColumns.size(); ++i)
    {
        Button* button = mColumns[i].sortButton;
        if (button == nullptr)
            continue;
        button->SetForegroundColour(i == column ? GetTextColour() : mGreyTextColour);
        button->repaint();
    }
}

void ResultListHeader::SetColumnOption(std::uint64_t column, std::uint64_t option)
{
    if (column >= mColumns.size())
        return;
    ResultListColumn& target = mColumns[column];
    // The index is kept even when the column has no text for it; the caption then stays as it was.
    target.optionIndex = option;
    if (option < target.options.size())
        target.optionText = target.options[option];
}

// An exception from a handler, including one thrown by a listener during a sort click, is logged
// here and does not reach the caller.
void ResultListHeader::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    try
    {
        for (std::size_t i = 0; i < mColumns.size(); ++i)
        {
            // The null test matters because a column without a button holds null, which a null
            // component would otherwise match.
            if (component != nullptr && component == mColumns[i].sortButton)
                return SortClicked(i);
            if (component != nullptr && component == mColumns[i].optionButton)
                return OptionClicked(i);
        }
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "ResultListHeader " + getName().toStdString() + ": " + e.what());
    }
}

void ResultListHeader::SortClicked(std::size_t column)
{
    ResultListColumn& target = mColumns[column];
    // Only a click on the current sort column flips the direction; another column is taken up with
    // the direction it last had. From column 0 ascending: clicking 0 gives descending, clicking 1
    // gives 1 ascending, and clicking 0 again gives 0 still descending.
    if (column == mSortColumn)
        target.descending = !target.descending;
    target.sortButton->SetText(target.descending ? kDescendingGlyph : kAscendingGlyph);
    // Iterates over a copy, so a listener can add or remove itself during the call. SetSortColumn
    // follows the loop, so GetSortColumn still returns the previous column inside OnSortChanged.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    for (IListener* listener : listeners)
        listener->OnSortChanged(static_cast<int>(column), target.optionIndex, target.descending);
    SetSortColumn(column);
}

void ResultListHeader::OptionClicked(std::size_t column)
{
    ResultListColumn& target = mColumns[column];
    auto request = std::make_unique<MenuRequest>();
    // Item ids start at 1 because JUCE returns 0 for a menu closed without a choice. Option 2 thus
    // has id 3, and the callback subtracts 1 again. The current option is ticked.
    for (std::size_t i = 0; i < target.options.size(); ++i)
        request->menu.addItem(static_cast<int>(i + 1), juce::String::fromUTF8(target.options[i].c_str()), true,
                              i == target.optionIndex);
    request->targetArea = target.optionButton->getScreenBounds();
    // Captures the column's index, not the reference, and checks it again, since the columns may
    // have changed by the time the answer comes.
    AsyncPopups::ShowMenu(*this, std::move(request), [this, column](int chosen) {
        if (chosen <= 0 || column >= mColumns.size())
            return;
        const auto option = static_cast<std::uint64_t>(chosen - 1);
        SetColumnOption(column, option);
        const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
        for (IListener* listener : listeners)
            listener->OnColumnOptionChanged(static_cast<int>(column), option);
        repaint();
    });
}

void ResultListHeader::Draw(juce::Graphics& g)
{
    // Until loading is done the font sizes are not yet fractions of the width, so the products
    // below would be far too large.
    if (!mReady)
        return;
    const int w = getWidth();
    const int ht = getHeight();
    const int p = static_cast<int>(static_cast<float>(w) * mPadding);
    const int inner = w - 2 * p;
    // Title and count text share the band from f to gy, and captions run from gy to the bottom. At
    // height 80 with a title, that is 20 to 40 and 40 to 80. With an empty title gy equals f, so
    // the band has no height and captions start at 20. Hiding the title through mDisplayTitle does
    // not move them.
    const int f = ht / 4;
    const int gy = mTitle.empty() ? f : ht / 2;
    g.setColour(mBackgroundColour);
    g.fillRect(g.getClipBounds());
    const float titlePoints = static_cast<float>(w) * mTitleFontSize;
    if (mDisplayTitle && !mTitle.empty())
    {
        g.setColour(mTitleColour);
        g.setFont(GetResultListFont(mTitleFont).withPointHeight(titlePoints));
        g.drawText(juce::String::fromUTF8(mTitle.c_str()), p, f, inner, gy - f, juce::Justification::centredLeft,
                   true);
    }
    if (mDisplayTitle && !mCountText.empty())
    {
        const int left = static_cast<int>(inner * 0.25);
        g.setColour(mActiveTextColour);
        g.setFont(GetResultListFont(mFont).withPointHeight(titlePoints));
        g.drawText(juce::String::fromUTF8(mCountText.c_str()), left, f, inner - left, gy - f,
                   juce::Justification::centredLeft, true);
    }
    g.setFont(GetResultListFont(mFont).withPointHeight(static_cast<float>(w) * mFontSize));
    g.setColour(mHeaderColour);
    for (const ResultListColumn& column : mColumns)
        g.drawText(juce::String::fromUTF8(column.optionText.c_str()), column.textX, gy, column.textWidth, ht - gy,
                   juce::Justification(column.justification), true);
    if (gy < ht)
    {
        g.setColour(mBackgroundColour);
        // Starts at 1 because a separator stands at the left edge of each column but the first.
        for (std::size_t i = 1; i < mColumns.size(); ++i)
            g.fillRect(mColumns[i].x, gy, 1, ht - gy);
    }
    if (p < w - p)
    {
        g.setColour(mBarColour);
        // The bar sits 4 scaled pixels above the bottom: height 80 at scale 1.5 gives y 74. A
        // scale of zero or less counts as 1.
        const float scale = GetScale();
        const int barY = ht - static_cast<int>(4.0f * (scale > 0.0f ? scale : 1.0f));
        g.fillRect(p, barY, w - 2 * p, 1);
        g.fillRect(p, ht, w - 2 * p, 1);
    }
}

} // namespace Velquin::JuceVelquinLib
