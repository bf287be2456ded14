#pragma once
// Resets, copies, moves and swaps like blocks of parameters, parameter by parameter ("ResetBlock",
// "CopyPasteBlock", "CutPasteBlock", "SwapBlock"; block numbers from 0). Per block spec, copy-ignore and
// swap-ignore lists name block-0 parameters that copies and swaps leave alone. Bound to every parameter of
// every block; each write is a host gesture of its own. Block numbers out of range or equal are refused
// with a logged error.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots
{
public:
    struct BlockSpec
    {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::vector<std::int32_t> copyIgnore; // block-0 ids, ascending
        std::vector<std::int32_t> swapIgnore;
    };

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    // Throws CException for an empty id list (no block to bind).
    ParamBlockModifier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::int32_t>& ids, std::vector<BlockSpec> specs, std::int32_t maxIndex);

    void ResetBlock(std::int32_t a);
    void CopyPasteBlock(std::int32_t a, std::int32_t b);
    void CutPasteBlock(std::int32_t a, std::int32_t b);
    void SwapBlock(std::int32_t a, std::int32_t b);

    void UpdateViewFromModel(std::int32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    enum class Pair
    {
        kSwap,
        kCopy,
    };
    bool ValidIndex(std::int32_t index);
    bool ValidPair(std::int32_t a, std::int32_t b, Pair kind);
    static std::int32_t IdIn(const BlockSpec& spec, std::int32_t block, std::uint32_t j);
    void Reset(std::int32_t id);
    void Copy(std::int32_t from, std::int32_t to);
    void Paste(std::int32_t a, std::int32_t b, bool cut);

    std::vector<BlockSpec> mSpecs;
    std::int32_t mMaxIndex = -1;
};

} // namespace Velquin::JuceVelquinLib
