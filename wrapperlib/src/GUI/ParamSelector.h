#pragma once
// The macro-mapping selector: a text that shows which parameter a mapping parameter (a macro's
// destination, or a macro itself) points at, with a popup of the parameters that can be chosen. Choices
// go through the mapping manager, which drives the selector back through its label interface and its four
// signals ("SetParamDefined", "SetNbDiscretizationSteps", "SetBipolar", "EnableClick"). Made by the
// wrapper's UI builder for the GUI XML tag "param-selector".
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "wrapperlib/src/Params/IParamMappingHost.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class IParamManager;

// What the selector asks of the mapping manager and the parameters; the wrapper's builder supplies the
// controller's (MakeParamSelectorHost).
class IParamSelectorHost
{
public:
    virtual ~IParamSelectorHost() = default;
    // Slot 0's parameter of that name, -1 when absent.
    virtual std::int32_t FindParamId(const std::string& name) = 0;
    // A parameter's value; false when absent. A data value is logged and reads 0.
    virtual bool GetParamFloat(std::int32_t id, float& value) = 0;
    virtual void SetParamFloat(std::int32_t id, float value) = 0;
    // The 1-based position of the parameter (or of what it maps to) in the current mapping page list.
    virtual bool GetPageIndexOfParam(std::int32_t id, std::int32_t& position) = 0;
    virtual void SetCurrentMappingPage(std::int32_t page) = 0;
    virtual std::vector<MappingChoice> GetMappingChoices(std::int32_t id, bool withPrefix) = 0;
    virtual bool FindMappedParamByName(const std::string& selectorName, const std::string& choiceName,
                                       std::int32_t mappingIndex, std::int32_t indirection) = 0;
    // Selects the parameter as the mapping source: the destination index to show, -1 for none.
    virtual std::int32_t SelectParamForMapping(std::int32_t id) = 0;
    virtual bool IsAssignModeOn() = 0;
    // The selector's parameter chooses slots rather than parameters (no "-" or assign items then).
    virtual bool IsSlotPageMode(std::int32_t id) = 0;
    virtual void AddSelector(std::int32_t id, IMappingLabel* selector) = 0;
    virtual void RemoveSelector(std::int32_t id, IMappingLabel* selector) = 0;
};

// The controller's host: its parameters and its mapping manager (neither owned).
std::shared_ptr<IParamSelectorHost> MakeParamSelectorHost(IParamManager& params, ParamMappingMgr& mapping,
                                                          const InstrumentParamDescProxy& proxy);

class ParamSelector : public JuceVelquinLib::DeclarativeUI::SmartComponent, public IMappingLabel
{
public:
    struct Config
    {
        std::string mParamName;
        bool mShowPopup = true;
        std::int32_t mMappingIndex = -1;
        std::int32_t mIndirection = 0;
        bool mShowPrefix = false;
        juce::Colour mArrowColour{0x00000000u};
        bool mHasArrowColour = false;
    };

    static constexpr std::size_t kChoicesPerMenu = 20;

    // Reads the element (and its predefined style); throws CException without a root component or for an
    // expression with characters left over.
    static ParamSelector* Create(XmlNode* element, const std::string& name, std::shared_ptr<IParamSelectorHost> host,
                                 JuceVelquinLib::DeclarativeUI::XmlBuildContext& context, bool rootAccepted);

    // The selector shares the host: the builder that made it may go first.
    ParamSelector(const std::string& name, const Config& config, std::shared_ptr<IParamSelectorHost> host);
    ~ParamSelector() override;

    // The popup's items for the current choices (ids: 1..n the choices, n + 1 "-", n + 2 the assign item).
    juce::PopupMenu BuildMenu();
    // The answer k of the popup.
    void HandleMenuResult(int result);
    // The macro selector's click: true when it switched the mapping page and no popup follows.
    bool HandleMacroClick();
    void Reset();

    // IMappingLabel
    std::int32_t GetPositionIndex() const override { return mConfig.mMappingIndex; }
    bool ShowsPrefix() const override { return mConfig.mShowPrefix; }
    void SetLabelText(const std::string& text) override;
    void SetMappedState(bool defined) override;
    bool GetMappedState() const override { return mDefined; }
    void ShowMappedIndicator(bool show) override;
    void ShowTwoStepIndicator(bool show) override;
    void ShowBipolarIndicator(bool show) override;
    void EnableClicks(bool enable) override;

    // Signals the mapping manager drives.
    void EmitNbDiscretizationSteps(int steps) { mSetNbDiscretizationSteps(steps); }
    void EmitBipolar(int bipolar) { mSetBipolar(bipolar); }
    void EmitEnableClick(int enable);

    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void PaintOverlay(juce::Graphics& g) override;

    const Config& GetConfig() const { return mConfig; }
    const juce::Path& GetArrow() const { return mArrow; }
    std::int32_t GetParamId() const { return mParamId; }

private:
    std::vector<MappingChoice> CurrentChoices();
    void ShowText(const std::string& text);
    void LogShownText() const;

    Config mConfig;
    std::shared_ptr<IParamSelectorHost> mHostOwner;
    IParamSelectorHost& mHost;
    std::int32_t mParamId;
    bool mDefined = true;
    juce::Path mArrow;
    // Choices of the popup last built, so that the answer means what the user saw.
    std::vector<MappingChoice> mMenuChoices;
    boost::signals2::signal<void(int)> mSetParamDefined;
    boost::signals2::signal<void(int)> mSetNbDiscretizationSteps;
    boost::signals2::signal<void(int)> mSetBipolar;
    boost::signals2::signal<void(int)> mEnableClick;
};

} // namespace WrapperLib
} // namespace Velquin
