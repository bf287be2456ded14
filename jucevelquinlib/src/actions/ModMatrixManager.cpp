/*
 * Links a grid of modulation cells shown in the GUI to a flat table of engine amount parameters,
 * one for each source and destination pair. Each row selects a source, each column a destination,
 * and several rows or columns may select the same one, so an engine amount is the sum of the cells
 * that share its pair. Parameter changes enter through UpdateViewFromModel, which updates the
 * cached row or column selections where needed, recomputes the affected pairs and writes them
 * through SetEngineAmount. The cached selections hold the discrete index minus one, so -1 means
 * nothing is selected.
 */
#include "jucevelquinlib/src/actions/ModMatrixManager.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamRebind.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

// Builds the flat id list the constructor slices up: first amount, row sources, column
// destinations, then cells row by row. Only the first id of each group comes from the XML; the
// others are counted up from it, so each group must have consecutive parameter ids.
std::unique_ptr<DeclarativeUI::ISmartComponentListener> ModMatrixManager::Create(
    XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes parameters(node, name, context);
    const XmlNode* style = Utils::GetStyleNode(node->first_attribute("predefined-style"), context.mPredefinedStyles,
                                               context.mStringConstants);
    const XmlAttribute* rows = Utils::GetAttribute("nb-rows", node, style);
    if (rows == nullptr)
        VTHROW("ModMatrixManager must have nb-rows attribute");
    const XmlAttribute* columns = Utils::GetAttribute("nb-cols", node, style);
    if (columns == nullptr)
        VTHROW("ModMatrixManager must have nb-cols attribute");
    const std::int32_t r = ActionXml::LeadingInt(std::string(rows->value(), rows->value_size()));
    const std::int32_t c = ActionXml::LeadingInt(std::string(columns->value(), columns->value_size()));
    std::int32_t firstAmount = -1;
    std::int32_t firstSource = -1;
    std::int32_t firstDest = -1;
    std::int32_t firstCell = -1;
    for (std::size_t i = 0; i < parameters.names.size(); ++i)
    {
        // Without nameEntries, names and ids pair up by position; a name whose entry lies past the
        // ids is skipped and so counts as missing in the check below.
        const std::size_t entry = parameters.nameEntries.empty() ? i : parameters.nameEntries[i];
        if (entry >= parameters.ids.size())
            continue;
        const std::string& title = parameters.names[i];
        const std::int32_t id = parameters.ids[entry];
        // Names match by substring, so a longer title containing the key works too, and the last
        // match wins.
        if (title.find("first-amount") != std::string::npos)
            firstAmount = id;
        else if (title.find("first-gui-src") != std::string::npos)
            firstSource = id;
        else if (title.find("first-gui-dest") != std::string::npos)
            firstDest = id;
        else if (title.find("first-gui-amount") != std::string::npos)
            firstCell = id;
    }
    if (firstAmount == -1 || firstSource == -1 || firstDest == -1 || firstCell == -1)
        VTHROW("ModMatrixManager must have first-amount, first-gui-src, first-gui-dest and first-gui-amount "
               "parameters");
    if (r <= 0 || c <= 0)
        VTHROW("ModMatrixManager must have at least 1 row and 1 col");
    std::vector<std::int32_t> ids{firstAmount};
    for (std::int32_t i = 0; i < r; ++i)
        ids.push_back(firstSource + i);
    for (std::int32_t i = 0; i < c; ++i)
        ids.push_back(firstDest + i);
    // Row-major order: with 4 columns, row 2, column 1 is cell 2 * 4 + 1 = 9. CellValue and
    // RecomputeCell rely on it.
    for (std::int32_t i = 0; i < r * c; ++i)
        ids.push_back(firstCell + i);
    return std::make_unique<ModMatrixManager>(name, context.mBuilder, ids, r, c, firstAmount);
}

ModMatrixManager::ModMatrixManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::int32_t>& ids, std::int32_t rows, std::int32_t columns,
                                   std::int32_t firstAmount)
    : ISmartComponentListener(name)
    , IViewControlled(generator, ids, nullptr)
    , mFirstAmount(firstAmount)
    , mColumns(columns)
{
    // Checked before the slicing below, which would otherwise run past the end of ids. For 2 rows
    // and 3 columns the list must hold 1 + 2 + 3 + 6 = 12 ids.
    if (rows <= 0 || columns <= 0 || ids.size() != static_cast<std::size_t>(1 + rows + columns + rows * columns))
        VTHROW("ModMatrixManager must have at least 1 row and 1 col");
    auto next = ids.begin() + 1;
    mRowSourceIds.assign(next, next + rows);
    next += rows;
    mColumnDestIds.assign(next, next + columns);
    next += columns;
    mCellIds.assign(next, ids.end());
    // The starting selections are cached here so that the first change notification knows which
    // pair it is leaving.
    for (std::int32_t id : mRowSourceIds)
        mRowSources.push_back(DiscreteIndex(id) - 1);
    for (std::int32_t id : mColumnDestIds)
        mColumnDests.push_back(DiscreteIndex(id) - 1);
    // One less than the number of discrete values, because index 0 stands for no selection. The
    // first row and the first column speak for the others, so all selectors of a kind need the
    // same list.
    mSourceCount = GetNbDiscreteValues(mRowSourceIds.front()) - 1;
    mDestinationCount = GetNbDiscreteValues(mColumnDestIds.front()) - 1;
}

// Takes zero-based source and destination, already reduced by one from the discrete index. Returns
// -1 when no parameter matches.
std::int32_t ModMatrixManager::GetAmountParamId(std::int32_t source, std::int32_t destination) const
{
    if (mFirstAmount == -1)
        return -1;
    if (source < 0 || source >= mSourceCount)
    {
        VLOG(LogChannel::kParam, CLog::kError, "ModulationManager: out of range src index.");
        return -1;
    }
    if (destination < 0 || destination >= mDestinationCount)
    {
        VLOG(LogChannel::kParam, CLog::kError, "ModulationManager: out of range dest index.");
        return -1;
    }
    // Sources vary fastest: with a first amount of 100 and 8 sources, source 2 and destination 3
    // give 100 + 2 + 8 * 3 = 126.
    return mFirstAmount + source + mSourceCount * destination;
}

// An unbound parameter answers 0, the same as no selection.
std::int32_t ModMatrixManager::DiscreteIndex(std::int32_t paramId)
{
    DeclarativeUI::IParameterController* controller = ParamWrites::BoundController(*this, paramId);
    return controller == nullptr ? 0 : controller->GetDiscreteIndex();
}

// An unbound cell answers 0.5, the neutral middle, which adds nothing to the sum in RecomputeCell.
float ModMatrixManager::CellValue(std::size_t row, std::size_t column)
{
    DeclarativeUI::IParameterController* controller =
        ParamWrites::BoundController(*this, mCellIds[row * static_cast<std::size_t>(mColumns) + column]);
    return controller == nullptr ? 0.5f : controller->GetValue();
}

void ModMatrixManager::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == -1)
        return;
    const auto row = std::find(mRowSourceIds.begin(), mRowSourceIds.end(), paramId);
    if (row != mRowSourceIds.end())
    {
        OnRowSourceChanged(static_cast<std::size_t>(row - mRowSourceIds.begin()));
        return;
    }
    const auto column = std::find(mColumnDestIds.begin(), mColumnDestIds.end(), paramId);
    if (column != mColumnDestIds.end())
    {
        OnColumnDestChanged(static_cast<std::size_t>(column - mColumnDestIds.begin()));
        return;
    }
    // Ids that are not cells, such as an engine amount, are ignored there.
    RecomputeCell(paramId);
}

void ModMatrixManager::OnRowSourceChanged(std::size_t row)
{
    const std::int32_t k = DiscreteIndex(mRowSourceIds[row]);
    const std::int32_t old = mRowSources[row];
    mRowSources[row] = k - 1;
    // Counted after the cache update, so this is the number of rows still on the old source. If
    // the selection did not really change, the row counts itself and the old pair is not reset.
    const auto left = std::count(mRowSources.begin(), mRowSources.end(), old);
    for (std::size_t c = 0; c < mColumnDestIds.size(); ++c)
    {
        const std::int32_t m = DiscreteIndex(mColumnDestIds[c]);
        if (m == 0)
            continue;
        // With no row left on the old source its amount returns to neutral, or the engine would
        // keep the last modulation. If rows remain, the pair is recomputed without this one: with
        // two rows on source 2 and one moved to source 5, the other alone now sets source 2.
        if (old != -1 && left == 0)
            SetEngineAmount(old, m - 1, 0.5f);
        else if (left > 0)
            for (std::size_t q = 0; q < mRowSources.size(); ++q)
                if (mRowSources[q] == old)
                    RecomputeCell(mCellIds[q * static_cast<std::size_t>(mColumns) + c]);
        if (k != 0)
            RecomputeCell(mCellIds[row * static_cast<std::size_t>(mColumns) + c]);
    }
}

// Mirror of OnRowSourceChanged with the roles swapped: the old destination is released or
// recomputed for each row with a source, then the new one is filled in.
void ModMatrixManager::OnColumnDestChanged(std::size_t column)
{
    const std::int32_t m = DiscreteIndex(mColumnDestIds[column]);
    const std::int32_t old = mColumnDests[column];
    mColumnDests[column] = m - 1;
    const auto left = std::count(mColumnDests.begin(), mColumnDests.end(), old);
    for (std::size_t r = 0; r < mRowSourceIds.size(); ++r)
    {
        const std::int32_t k = DiscreteIndex(mRowSourceIds[r]);
        if (k == 0)
            continue;
        if (old != -1 && left == 0)
            SetEngineAmount(k - 1, old, 0.5f);
        else if (left > 0)
            for (std::size_t q = 0; q < mColumnDests.size(); ++q)
                if (mColumnDests[q] == old)
                    RecomputeCell(mCellIds[r * static_cast<std::size_t>(mColumns) + q]);
        if (m != 0)
            RecomputeCell(mCellIds[r * static_cast<std::size_t>(mColumns) + column]);
    }
}

// Recomputes the whole pair the cell belongs to, not just the cell, so any cell of a pair gives
// the same result.
void ModMatrixManager::RecomputeCell(std::int32_t paramId)
{
    const auto found = std::find(mCellIds.begin(), mCellIds.end(), paramId);
    if (found == mCellIds.end())
        return;
    const auto position = static_cast<std::size_t>(found - mCellIds.begin());
    const std::size_t row = position / static_cast<std::size_t>(mColumns);
    const std::size_t column = position % static_cast<std::size_t>(mColumns);
    const std::int32_t k = DiscreteIndex(mRowSourceIds[row]);
    const std::int32_t m = DiscreteIndex(mColumnDestIds[column]);
    if (k == 0 || m == 0)
        return;
    // Cells run from 0 to 1 with 0.5 as zero, so they are spread to -1..1 before adding. Values
    // 0.75 and 0.625 give 0.5 + 0.25 = 0.75, which maps back to 0.875.
    float sum = 0.0f;
    for (std::size_t i = 0; i < mRowSources.size(); ++i)
        for (std::size_t j = 0; j < mColumnDests.size(); ++j)
            if (mRowSources[i] + 1 == k && mColumnDests[j] + 1 == m)
                sum += 2.0f * CellValue(i, j) - 1.0f;
    // The clamp matters once cells add up beyond full depth: two cells at 1.0 sum to 2, which
    // would map to 1.5.
    SetEngineAmount(k - 1, m - 1, std::clamp((sum + 1.0f) * 0.5f, 0.0f, 1.0f));
}

// Entry 0 of the id list, filled at first with the first amount, is reused for whichever engine
// amount is being written, so the whole table needs no bindings of its own. Nothing is written
// when the rebind reports failure.
void ModMatrixManager::SetEngineAmount(std::int32_t source, std::int32_t destination, float value)
{
    const std::int32_t id = GetAmountParamId(source, destination);
    if (!ParamRebind::Entry(*this, 0, id, GetName()))
        return;
    ParamWrites::WriteValue(*this, id, value, false);
}

} // namespace Velquin::JuceVelquinLib
