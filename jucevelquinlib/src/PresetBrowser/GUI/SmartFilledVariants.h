#pragma once
// The filter pane's variants: a pane whose add item " + " takes a typed name, a pane whose names are
// image files shown on their buttons, and the browser's bank pane, whose right click offers to delete or
// export a bank.
// Thread: message.
#include "jucevelquinlib/src/PresetBrowser/GUI/SmartFilledComponent.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib::BrowserViews {

class EditableSmartFilledComponent : public SmartFilledComponent
{
public:
    using SmartFilledComponent::SmartFilledComponent;
    // "editablesmartfilledcomponent": "edit-width" (plain integer, on the element only, 100 by default).
    static EditableSmartFilledComponent* Create(XmlNode* node, const std::string& name,
                                                DeclarativeUI::XmlBuildContext& context);
    // The add item widens while it is edited; its end commits the typed name.
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;
};

class SmartFilledIcon : public SmartFilledComponent
{
public:
    // Images larger than this are not read.
    static constexpr std::uintmax_t kMaxImageBytes = 4u * 1024u * 1024u;

    using SmartFilledComponent::SmartFilledComponent;
    // "smartfilledicon".
    static SmartFilledIcon* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // The image a name stands for, relative to the resources ("images/..."): a regular file of at most
    // kMaxImageBytes below the resources' images folder; empty (and the reason in why) for anything else.
    static std::string ResolveIconFile(const std::string& name, std::string& why);

protected:
    void DecorateItem(FilterItem& item, const std::string& name, bool selected, bool matching) override;
};

class SmartFilledBank : public SmartFilledComponent
{
public:
    enum MenuId : int
    {
        kDeleteBank = 1,
        kExportBank = 2,
    };

    SmartFilledBank(const std::string& name, SmartFilledAttributes attributes);
    // "smartfilledbank".
    static SmartFilledBank* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // The menu of a bank: delete, and export for a user bank; empty for "Factory".
    juce::PopupMenu BuildBankMenu(const std::string& bank) const;
    // Acts on the menu's answer for the bank; an answer about a bank that the pane no longer lists, or a
    // dismissed menu, does nothing.
    void HandleMenuAnswer(int id, const std::string& bank, const std::string& buttonName);
    // Deletes mBankToDelete through the packs controller; false without one.
    bool DeleteCurrentBank();

    const std::string& GetBankToDelete() const { return mBankToDelete; }

private:
    std::string mBankToDelete;
    boost::signals2::signal<void(const std::string&)> mExportPackSignal;
    std::unique_ptr<juce::DrawableText> mDeleteIcon;
    std::unique_ptr<juce::DrawableText> mExportIcon;
};

} // namespace Velquin::JuceVelquinLib::BrowserViews
