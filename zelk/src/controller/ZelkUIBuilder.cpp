/*
 * Turns the product's own action tag into a listener while the UI description is read. The builder
 * keeps each listener it creates and hands out a bare pointer, which the caller must not delete.
 */
#include "zelk/src/controller/ZelkUIBuilder.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"

#include "fxshared/src/controller/gui/AdvancedPanelNotifier.h"

namespace Velquin {
namespace Zelk {

using JuceVelquinLib::DeclarativeUI::ISmartComponentListener;
namespace Internal = JuceVelquinLib::DeclarativeUI::UIBuilderInternal;

namespace {

const char* const kAdvancedPanelNotifierTag = "advancedpanelnotifier";

} // namespace

ZelkUIBuilder::~ZelkUIBuilder() = default;

ISmartComponentListener* ZelkUIBuilder::CreateProductAction(XmlNode* node, const std::string&)
{
    // Read before the tag is compared, so the title is asked of unknown tags too.
    const std::string title = ApplyStringAliases(Internal::RequiredOwnAttribute(node, "title"),
                                                 GetContext().mStringConstants);
    if (Internal::NameOf(node) != kAdvancedPanelNotifierTag)
        return nullptr;
    // Growing the vector moves the unique_ptrs, not the listeners, so pointers handed out earlier
    // stay valid.
    mProductActions.emplace_back(FxShared::AdvancedPanelNotifier::Create(node, title, GetContext()));
    return mProductActions.back().get();
}

} // namespace Zelk
} // namespace Velquin
