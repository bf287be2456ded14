/*
 * Shows an undo history as list rows and turns a selected row into a move through that history.
 * RefreshRows goes from history to list, at construction and on each change notice;
 * NotifySelectionChanged goes from the selected row to GoToTransaction. Both directions rely on a
 * row's number being its transaction's index, so rows must not be sorted, filtered or offset.
 */
#include "jucevelquinlib/src/widgets/UndoSystemDisplayList.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/UndoSystemDisplay.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

namespace {
constexpr float kFirstRowBrightness = 0.6f;
} // namespace

UndoSystemDisplayList* UndoSystemDisplayList::Create(XmlNode* node, const std::string& name,
                                                     DeclarativeUI::XmlBuildContext& context)
{
    const ResultListAttributes attributes = GetResultListAttributes(node, name, context);
    // A context without a builder or preset manager gives a null history, and the list is still
    // built.
    IPresetManager* presets = context.mBuilder != nullptr ? context.mBuilder->GetPresetManager() : nullptr;
    return new UndoSystemDisplayList(name, presets != nullptr ? presets->GetUndoSystem() : nullptr, attributes);
}

UndoSystemDisplayList::UndoSystemDisplayList(const std::string& name, IPresetManager::IUndoSystem* undoSystem,
                                             const ResultListAttributes& attributes)
    : ResultList(name, attributes, &mRowSource), mUndoSystem(undoSystem)
{
    // The base constructor was handed the address of mRowSource before that member existed, so the
    // rows are first filled here. This empty row remains when there is no history; otherwise
    // RefreshRows clears it.
    mRowSource.Rows().push_back({});
    mRowSource.SetOnChanged([this] { UpdateRows(); });
    ListenToUndoSystem(mUndoSystem, this, true);
    ResultListColumn column;
    column.widthRatio = 1.0f;
    column.paddingRatio = 0.005f;
    column.justification = juce::Justification::centredLeft;
    Columns().push_back(column);
    SetExtraRows(0);
    SetWaitForDoubleClick(false);
    SetTextScrolling(true);
    RefreshRows();
}

UndoSystemDisplayList::~UndoSystemDisplayList()
{
    ListenToUndoSystem(mUndoSystem, this, false);
}

void UndoSystemDisplayList::RefreshRows()
{
    if (mUndoSystem == nullptr)
        return;
    const std::int32_t current = mUndoSystem->GetCurrentTransactionIndex();
    const std::size_t count = mUndoSystem->GetNbTransactions();
    auto& rows = mRowSource.Rows();
    rows.clear();
    // The bound is inclusive because row 0 is the initial state: three transactions give rows 0 to
    // 3.
    for (std::size_t i = 0; i <= count; ++i)
        rows.push_back({mUndoSystem->GetTransactionName(static_cast<std::uint32_t>(i))});
    SetSelection({current}, false);
    repaint();
    mRowSource.NotifyRowsChanged();
    // With transaction 7 current, row 5 goes to the top of the view; for 0, 1 or 2 it is row 0. A
    // list outside a viewport has nothing to scroll.
    if (juce::Viewport* view = GetViewport())
        view->setViewPosition(view->getViewPositionX(), GetRowY(std::max(0, current - 2)));
}

void UndoSystemDisplayList::NotifySelectionChanged(const std::vector<int>& rows)
{
    ResultList::NotifySelectionChanged(rows);
    if (mUndoSystem == nullptr)
        return;
    const int target = rows.empty() ? -1 : rows.front();
    // The negative test comes first, since the cast would turn -1 into a huge index. A target
    // equal to the count is valid: with three transactions row 3 is accepted and row 4 refused.
    if (target < 0 || static_cast<std::size_t>(target) > mUndoSystem->GetNbTransactions())
    {
        // A deselected or stale row: the history stays, and so does its current row.
        VLOG(LogChannel::kGui, CLog::kInfo, getName().toStdString() + ": no transaction at row ", target);
        SetSelection({mUndoSystem->GetCurrentTransactionIndex()}, false);
        return;
    }
    try
    {
        mUndoSystem->GoToTransaction(static_cast<std::uint32_t>(target));
    }
    catch (const std::exception& error)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString() + ": " + error.what());
    }
}

void UndoSystemDisplayList::AdjustRowColours(juce::Colour& text, juce::Colour&, int row)
{
    // With five rows the factors are 0.6 for row 0, 0.8 for row 2 and 1.0 for row 4. The count
    // test also keeps the division from meeting zero.
    const int count = GetRowCount();
    // A single row has no position to shade by: full brightness.
    const float factor = count > 1 ? kFirstRowBrightness
                                         + (1.0f - kFirstRowBrightness) * static_cast<float>(row)
                                               / static_cast<float>(count - 1)
                                   : -1.0f;
    // The negative factor marks the single row. Hue, saturation and alpha pass through unchanged.
    const float brightness = factor < 0.0f ? 1.0f : std::min(1.0f, factor * text.getBrightness());
    text = juce::Colour::fromHSV(text.getHue(), text.getSaturation(), brightness, text.getFloatAlpha());
}

} // namespace Velquin::JuceVelquinLib
