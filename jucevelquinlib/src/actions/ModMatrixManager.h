#pragma once
// Feeds the engine's modulation amounts (first-amount + s + S x d) from a GUI matrix of R rows and C
// columns: each row selects a source, each column a destination, each cell holds a bipolar amount (0.5
// none). The engine amount of a pair is the sum of the bipolar amounts of every cell whose row selects the
// source and whose column selects the destination, mapped back to 0..1 and clamped; a pair no row or column
// selects any more goes back to 0.5. Each engine write is a gesture of its own.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ModMatrixManager : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException without "nb-rows", "nb-cols", one of the four first ids, or with no row or column.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    // `ids`: first-amount, the R row sources, the C column destinations, the R x C cells (row-major).
    ModMatrixManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::int32_t>& ids, std::int32_t rows, std::int32_t columns,
                     std::int32_t firstAmount);

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // -1 (logged) for an index out of range.
    std::int32_t GetAmountParamId(std::int32_t source, std::int32_t destination) const;
    std::int32_t GetSourceCount() const { return mSourceCount; }
    std::int32_t GetDestinationCount() const { return mDestinationCount; }

private:
    std::int32_t DiscreteIndex(std::int32_t paramId);
    float CellValue(std::size_t row, std::size_t column);
    void OnRowSourceChanged(std::size_t row);
    void OnColumnDestChanged(std::size_t column);
    void RecomputeCell(std::int32_t paramId);
    void SetEngineAmount(std::int32_t source, std::int32_t destination, float value);

    std::vector<std::int32_t> mRowSources;
    std::vector<std::int32_t> mColumnDests;
    std::int32_t mFirstAmount;
    std::vector<std::int32_t> mRowSourceIds;
    std::vector<std::int32_t> mColumnDestIds;
    std::vector<std::int32_t> mCellIds;
    std::int32_t mColumns;
    std::int32_t mSourceCount = 0;
    std::int32_t mDestinationCount = 0;
};

} // namespace Velquin::JuceVelquinLib
