#include "zelk/src/controller/ZelkUIBuilder.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderInternal.h"

#if __has_include("fxshared/src/controller/gui/AdvancedPanelNotifier.h")
#include "fxshared/src/controller/gui/AdvancedPanelNotifier.h"
#define ZELK_HAS_ADVANCED_PANEL_NOTIFIER 1
#endif

namespace Velquin {
namespace Zelk {

using JuceVelquinLib::DeclarativeUI::ISmartComponentListener;
namespace Internal = JuceVelquinLib::DeclarativeUI::UIBuilderInternal;

namespace {

const char* const kAdvancedPanelNotifierTag = "advancedpanelnotifier";

#ifndef ZELK_HAS_ADVANCED_PANEL_NOTIFIER
// Stands for the notifier while this build has no notifier class: the panel works, its LED stays dark.
class AbsentNotifier : public ISmartComponentListener
{
public:
    void onSmartComponentClicked(JuceVelquinLib::DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
};
#endif

} // namespace

ZelkUIBuilder::~ZelkUIBuilder() = default;

ISmartComponentListener* ZelkUIBuilder::CreateProductAction(XmlNode* node, const std::string&)
{
    const std::string title = ApplyStringAliases(Internal::RequiredOwnAttribute(node, "title"),
                                                 GetContext().mStringConstants);
    if (Internal::NameOf(node) != kAdvancedPanelNotifierTag)
        return nullptr;
#ifdef ZELK_HAS_ADVANCED_PANEL_NOTIFIER
    mProductActions.emplace_back(AdvancedPanelNotifier::Create(node, title, GetContext()));
#else
    VLOG(LogChannel::kGui, CLog::kNotice, "[XML] action ", kAdvancedPanelNotifierTag,
         " not available yet: built without its behaviour (", title, ")");
    mProductActions.push_back(std::make_unique<AbsentNotifier>());
#endif
    return mProductActions.back().get();
}

} // namespace Zelk
} // namespace Velquin
