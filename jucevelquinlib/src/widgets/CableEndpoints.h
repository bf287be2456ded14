#pragma once
// The endpoints between which the cable manager hangs its cables. An input carries the connection
// parameter that the manager reads and writes; an output names the item of that parameter's list it
// stands for and the colour of its cables. The manager finds them by name, listens to their mouse events
// and decides every connection; the endpoints hold their attributes and show a highlight (their border)
// while a cable may be dropped on them. The stackable endpoints add connection counting and a ring.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

// The attribute's leading integer, as C's atoi reads it whatever the locale (0 without a number; limited
// to the 32-bit range); the fallback for an absent attribute.
std::int32_t AtoiAttribute(const XmlAttribute* attribute, std::int32_t fallback);
// The same of the node's own attribute, which must be there: CException "Attribute (<name>) required not
// defined" otherwise.
std::int32_t RequiredAtoiAttribute(const XmlNode* node, const char* name);
// An integer as text, whatever the locale.
std::string DecimalText(std::int64_t value);
// The node's "predefined-style" node, or null.
XmlNode* StyleNodeOf(const XmlNode* node, const DeclarativeUI::XmlBuildContext& context);

// The border the manager turns on while a cable may be dropped here.
class CableEndpoint : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return mBorderOn; }
};

class CableInput : public CableEndpoint
{
public:
    // Throws CException for a parameter attribute that names no parameter.
    static CableInput* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    using CableEndpoint::CableEndpoint;

    std::uint32_t mConnectionParamId = 0xFFFFFFFFu;
    std::int32_t mNoneIndex = -1;
    std::int32_t mBypassIndex = -1;

protected:
    // The ids of "param", at least `neededIds` of them.
    std::vector<std::int32_t> ReadInputAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context,
                                                  std::size_t neededIds);
};

class CableOutput : public CableEndpoint
{
public:
    // Throws CException without "out-target" and for a malformed "cable-color".
    static CableOutput* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    CableOutput(const std::string& name, const std::string& outTarget);

    std::string mOutTarget;
    juce::Colour mCableColour{0x00000000u};

protected:
    void ReadOutputAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
};

class IStackableCableIO
{
public:
    virtual ~IStackableCableIO() = default;
    virtual std::int32_t AddConnection() = 0;
    virtual void RemoveConnection() = 0;
    virtual bool CanAcceptConnection() = 0;
    virtual std::int32_t GetConnectionCount() = 0;

    bool mShown = false;
    bool mHighlighted = false;

protected:
    // The ring of a stackable endpoint, when shown: red for inputs (hue 0), green for outputs (0.36).
    static void DrawRing(juce::Graphics& g, const juce::Component& component, float hue, bool shown, bool highlighted);
};

class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    // Also throws CException when "param" names fewer than two parameters.
    static StackableCableInput* Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::XmlBuildContext& context);
    using CableInput::CableInput;

    std::int32_t AddConnection() override;
    void RemoveConnection() override;
    bool CanAcceptConnection() override { return mFree; }
    std::int32_t GetConnectionCount() override { return mFree ? 0 : 1; }
    void Draw(juce::Graphics& g) override;

    bool mFree = true;
    std::uint32_t mSecondParamId = 0xFFFFFFFFu;
};

class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    // Also throws CException for a "stack-max" the expression reader cannot read.
    static StackableCableOutput* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::XmlBuildContext& context);
    using CableOutput::CableOutput;

    std::int32_t AddConnection() override;
    void RemoveConnection() override;
    bool CanAcceptConnection() override { return mConnectionCount < mStackMax; }
    std::int32_t GetConnectionCount() override { return mConnectionCount; }
    void Draw(juce::Graphics& g) override;

    std::int32_t mConnectionCount = 0;
    std::int32_t mStackMax = 1;
};

} // namespace Velquin::JuceVelquinLib
