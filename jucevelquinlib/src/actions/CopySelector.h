#pragma once
// A two-step copy over a row of copy icons ("copyselector"): a click in copy mode picks the source and
// emits "TrigCopy"; a click in paste mode picks the destination and emits "TrigPaste"; the performer of the
// paste answers on the slot "PasteDone". The choices are published through parameters: ids[0] the
// selection (the icon's index as an item), ids[1..N] one selected flag per icon, ids[N+1..2N] optional link
// flags. With an undo system the paste runs inside one transaction that the selector closes exactly once,
// at "PasteDone" or when it goes (an editor closed mid-paste); a second destination before "PasteDone"
// stays in the transaction already open. Every selection write is a host gesture of its own.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class CopyIcon;
class IPresetManager;
class IUndoSystem;

class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    enum Mode : std::int32_t
    {
        kCopyMode = 0,
        kPasteMode = 1,
    };

    struct Texts
    {
        std::string copy;
        std::string copied;
        std::string paste;
    };

    // Throws CException for a missing or wrong icon and a parameter list that does not fit the icons.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 IPresetManager* presets, const std::vector<std::int32_t>& ids, std::uint64_t nbComponents,
                 bool showOnCopy);
    ~CopySelector() override;

    void SetTransactionName(const std::string& name) { mTransactionName = name; }
    void SetTexts(const Texts& texts)
    {
        mTexts = texts;
        mHasTexts = true;
    }
    void AddIcon(CopyIcon* icon);

    void SelectIcon(std::uint64_t k);
    void PasteDone();

    std::int32_t GetMode() const { return mMode; }
    std::uint64_t GetCurrentIndex() const { return mCurrentIndex; }
    bool IsTransactionOpen() const { return mOpenUndo != nullptr; }
    bool GetLinkBit(std::size_t i) const { return i < mLinkBits.size() && mLinkBits[i]; }
    std::size_t GetIconCount() const { return mIcons.size(); }

    void UpdateViewFromModel(std::int32_t paramId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    void Write(std::size_t position, float value);
    void UpdateIcons();
    void FinishPaste();
    void OpenTransaction(std::int32_t destination);
    void CloseTransaction();

    std::vector<std::int32_t> mIds;
    std::uint64_t mCurrentIndex = 0;
    std::int32_t mMode = kCopyMode;
    std::vector<CopyIcon*> mIcons;
    Texts mTexts;
    bool mHasTexts = false;
    std::uint64_t mNbComponents = 6;
    std::vector<bool> mLinkBits;
    // The undo system whose transaction this selector opened, until it closes it.
    IUndoSystem* mOpenUndo = nullptr;
    std::string mTransactionName;
    bool mShowOnCopy = false;
    IPresetManager* mPresets;
    boost::signals2::signal<void()> mTrigCopy;
    boost::signals2::signal<void()> mTrigPaste;
    ActionListening mListening;
};

} // namespace Velquin::JuceVelquinLib
