#pragma once
// Copies and pastes the values of S like blocks of n parameters with consecutive ids. A selector parameter
// per block marks it for copying (or, with paste-in-selected, for pasting); an index parameter names the
// first block to paste into. "PasteFirst" opens a named undo transaction and "PasteLast" closes it, so a
// paste spread over several calls is one undo step. Every write is one host gesture (begin, set, end).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IPresetManager;

class ParamCopier : public DeclarativeUI::IViewControlled,
                    public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    // The largest data value a clipboard entry takes.
    static constexpr std::size_t kMaxDataSize = 1280;

    struct Options
    {
        std::int32_t selectors = 0; // S
        std::int32_t blockSize = 0; // n
        bool isData = false;
        bool reset = false;
        bool pasteInSelected = false;
        bool notEmpty = false;
    };

    // Throws CException for a parameter list other than S + 3 ids, S below 1 and a block that ends before it
    // starts.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    // `ids`: the S selectors, the S blocks of n parameters, the index parameter.
    ParamCopier(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                IPresetManager* presets, const std::vector<std::int32_t>& ids, const Options& options);

    void SetTransactionName(const std::string& name) { mTransactionName = name; }

    void UpdateViewFromModel(std::int32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // Appends block b to the clipboard; false when a parameter is of the wrong kind or its data too large.
    bool CopyAtIndex(std::int32_t block, bool resetValues, bool emitVoid);
    void CopyAll(bool resetValues);
    void Paste();
    void PasteAtIndex(std::int32_t first, bool emitVoid);
    void PasteFirst();
    void PasteLast();

    std::int32_t GetClipboardCount() const { return mCount; }

private:
    std::int32_t IdAt(std::int32_t position) const { return mIds[static_cast<std::size_t>(position)]; }
    std::int32_t BlockParam(std::int32_t block, std::int32_t j) const
    {
        return IdAt(mOptions.selectors + block * mOptions.blockSize + j);
    }
    DeclarativeUI::IParameterController* At(std::int32_t position);
    bool ValidBlock(std::int32_t block, const char* slot) const;
    std::int32_t IndexItem();
    void ClearClipboard() { mCount = 0; }

    Options mOptions;
    std::string mTransactionName;
    std::vector<std::int32_t> mIds;
    std::vector<float> mValues;
    std::vector<std::vector<std::uint8_t>> mData;
    std::int32_t mCount = 0;
    IPresetManager* mPresets;
    boost::signals2::signal<void(int)> mCopySignal;
    boost::signals2::signal<void(int)> mPasteSignal;
    boost::signals2::signal<void()> mCopySignalVoid;
    boost::signals2::signal<void()> mPasteSignalVoid;
};

} // namespace Velquin::JuceVelquinLib
