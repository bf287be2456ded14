#pragma once
// The record of one view's build that every reader of GUI XML shares: constants (the string constants
// are also the alias map of every text attribute), named colours, predefined styles, the components and
// actions registered by name, the shared managers, the current resolution and the flags that change how
// elements are read. The context owns its maps and texts, never the elements, components, actions,
// managers or builder it points to.
// Thread: message. No lock.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velquin::WrapperLib {
class ISamplesManager;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class ISmartComponentListener;
class Signals;
class SmartComponent;
class UIBuilder;

// Names under which the builder registers its own components.
inline constexpr char kViewComponentName[] = "View Component";
inline constexpr char kMessageManagerName[] = "Message Manager";

struct ResolutionEntry
{
    std::string name;
    std::string path;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class XmlBuildContext
{
public:
    // Parameter name of the GUI XML -> parameter id (-1 when the name is no parameter); sets `internal`.
    using ParameterResolver = std::function<std::int32_t(const std::string& text, const std::string& parameterName,
                                                         bool& internal)>;

    XmlBuildContext() = default;
    ~XmlBuildContext();
    XmlBuildContext(const XmlBuildContext&) = delete;
    XmlBuildContext& operator=(const XmlBuildContext&) = delete;

    SmartComponent* FindComponent(const std::string& name) const;
    ISmartComponentListener* FindAction(const std::string& name) const;

    // The Signals through which the named action emits (components are searched first and answer with
    // their own Signals part). Throws CException "Action '<name>' can't send signals." for an action that
    // emits nothing, "'<name>' not found in components and actions." for an unknown name.
    Signals& GetSignalSource(const std::string& name) const;

    XmlConstantMap mNumberConstants;
    std::vector<ResolutionEntry> mResolutions;
    std::string mCurrentResolution;
    float mScale = 1.0f;
    std::uint32_t mSlotIndex = 0;
    std::string mResourcesFolder;
    StringAliasMap mStringConstants;
    std::map<std::string, juce::Colour> mNamedColours;
    std::string mCurrentSkin;
    std::string mGuiSizeText;
    std::int32_t mGuiSizeParameter = -1;
    bool mDebugToolbar = false;
    SmartComponent* mRootComponent = nullptr;
    IMessageArea* mMessageManager = nullptr;
    IParamTooltipRegistry* mParamTooltipManager = nullptr;
    ITextTooltipRegistry* mTextTooltipManager = nullptr;
    WrapperLib::ISamplesManager* mSamplesManager = nullptr;
    std::map<std::string, XmlNode*> mPredefinedStyles;
    std::map<std::string, SmartComponent*> mComponents;
    std::map<std::string, ISmartComponentListener*> mActions;
    UIBuilder* mBuilder = nullptr;
    bool mRecordUsedNames = false;
    std::set<std::string> mUsedNames;
    ParameterResolver mParameterResolver;
    bool mStrictParameters = false;
    bool mHosted = false;
    bool mNksHost = false;
    bool mStandalone = false;
    bool mCheckPositions = true;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI

namespace Velquin::JuceVelquinLib {

// The text of the string constant `name`, unchanged. Throws CException "String constant is missing : <name>".
std::string GetConstStringAlias(const DeclarativeUI::XmlBuildContext& context, const std::string& name);

} // namespace Velquin::JuceVelquinLib
