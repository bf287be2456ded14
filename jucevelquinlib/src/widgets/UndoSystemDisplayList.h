#pragma once
// The edit history as a list ("undosystemdisplaylist"): one row per transaction, the initial state first,
// the current one selected, older rows drawn darker. Clicking a row moves the history to it.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/widgets/ResultList.h"

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct SUndoSystemDisplayListRow
{
    std::string name;
    std::string GetCell(int column) const { return column == 0 ? name : std::string(); }
};

class UndoSystemDisplayList : public ResultList, public IPresetManager::IUndoSystem::Listener
{
public:
    // The factory of "undosystemdisplaylist": the list over the builder's history. Throws CException for
    // bad list attributes; the caller owns the result.
    static UndoSystemDisplayList* Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::XmlBuildContext& context);

    // Without an undo system the list shows a single empty row.
    UndoSystemDisplayList(const std::string& name, IPresetManager::IUndoSystem* undoSystem,
                          const ResultListAttributes& attributes);
    ~UndoSystemDisplayList() override;

    // Rows from the history; the current transaction becomes the only selected row, shown with up to two
    // rows above it.
    void RefreshRows();
    void OnUndoSystemChanged() override { RefreshRows(); }

    // Moves the history to the first selected row; an empty selection or a row the history no longer
    // has moves nothing.
    void NotifySelectionChanged(const std::vector<int>& rows) override;
    // Row r of R at (0.6 + 0.4 r / (R - 1)) of the text's brightness, at most full brightness.
    void AdjustRowColours(juce::Colour& text, juce::Colour& second, int row) override;

private:
    SRows<SUndoSystemDisplayListRow> mRowSource;
    IPresetManager::IUndoSystem* mUndoSystem; // not owned
};

} // namespace Velquin::JuceVelquinLib
