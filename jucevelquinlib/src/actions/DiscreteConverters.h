#pragma once
// Discrete converters: a table of values, one per "child", and an index turned into the value at that
// index, emitted through one typed signal ("StringChanged", "ColorChanged", "IntChanged",
// "StringIntChanged", "IntIntChanged"). The index comes from a signal (DiscreteSignalConverter), a fixed
// constant delivered on each output connection (DiscreteConstantConverter) or one or two discrete
// parameters (DiscreteParamConverter).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IDiscreteConverter.h"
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

enum DiscreteConverterType : std::int32_t
{
    kConvertString = 0,
    kConvertColor = 1,
    kConvertInt = 2,
    kConvertStringInt = 3,
    kConvertIntInt = 4,
};

struct DiscreteChild
{
    std::string text;
    std::string colour; // AARRGGBB, upper case
    std::int32_t first = 0;
    std::int32_t second = 0;
    bool ignored = false;
};

class DiscreteSignalConverter : public DeclarativeUI::Signals,
                                public DeclarativeUI::Slots,
                                public DeclarativeUI::ISmartComponentListener,
                                public DeclarativeUI::IDiscreteConverter
{
public:
    // Throws CException for a missing or unknown type, an unknown child, an ignored child with a value and a
    // missing value. `paramConverter` names the element in the messages.
    static void GetTypeAndChildrenInfo(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                                       bool paramConverter, DiscreteConverterType& type,
                                       std::vector<DiscreteChild>& table);
    // "discrete_signal_converter" and "discrete_constant_converter".
    static std::unique_ptr<DiscreteSignalConverter> Create(XmlNode* node, const std::string& name,
                                                           DeclarativeUI::XmlBuildContext& context);

    DiscreteSignalConverter(const std::string& name, DiscreteConverterType type, std::vector<DiscreteChild> table);
    ~DiscreteSignalConverter() override;

    void Convert(std::int32_t index);
    bool ConnectInputSignal(DeclarativeUI::Signals* source, const std::string& signalName) override;
    bool ConnectOutputSignal(DeclarativeUI::Slots* target, const std::string& slotName) override;
    std::string GetSignalName() const;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    DiscreteConverterType GetType() const { return mType; }
    const std::vector<DiscreteChild>& GetTable() const { return mTable; }

protected:
    void FillTableIfEmpty(const std::vector<std::string>& items);
    const char* ElementName() const;
    bool mParamConverter = false;

private:
    void ChangeChildValue(std::int32_t index, const std::string* text, std::int32_t value);

    DiscreteConverterType mType;
    std::vector<DiscreteChild> mTable;
    boost::signals2::signal<void(int, int)> mIntIntChanged;
    boost::signals2::signal<void(const std::string&, int)> mStringIntChanged;
    boost::signals2::signal<void(const std::string&)> mStringChanged;
    boost::signals2::signal<void(const std::string&)> mColorChanged;
    boost::signals2::signal<void(int)> mIntChanged;

    friend class DiscreteParamConverter;
};

class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    using DiscreteSignalConverter::DiscreteSignalConverter;
    void SetConstant(std::int32_t index) { mConstant = index; }
    // Connects, then delivers the constant to every connected slot.
    bool ConnectOutputSignal(DeclarativeUI::Slots* target, const std::string& slotName) override;

private:
    std::int32_t mConstant = -1;
};

class DiscreteParamConverter : public DeclarativeUI::IViewControlled, public DiscreteSignalConverter
{
public:
    // Throws CException for the table's errors, a parameter that is not discrete or whose item count differs
    // from the table.
    static std::unique_ptr<DiscreteParamConverter> Create(XmlNode* node, const std::string& name,
                                                          DeclarativeUI::XmlBuildContext& context);

    DiscreteParamConverter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::int32_t>& ids, DiscreteConverterType type,
                           std::vector<DiscreteChild> table);

    void SetSignalOnParamChanged(bool signal) { mSignalOnChange = signal; }
    void UpdateViewFromModel(std::int32_t paramId) override;
    void InitAfterAllGUILoaded() override;
    void ConvertParams();
    void SetParamValueFromIndex(std::int32_t index);

private:
    std::int32_t IndexOf(std::size_t entry);
    std::int32_t CountOf(std::size_t entry);

    std::vector<std::int32_t> mIds;
    bool mSignalOnChange = true;
};

} // namespace Velquin::JuceVelquinLib
