#include "jucevelquinlib/src/widgets/MatrixLine.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kOnKey[] = "img-on";
constexpr char kOffKey[] = "img-off";
constexpr char kCreateFunction[] = "Velquin::JuceVelquinLib::MatrixLine::Create";

std::string Aliased(const XmlAttribute* attribute, const XmlBuildContext& context)
{
    return ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
}

} // namespace

// ---- Line ----

std::int64_t MatrixLine::ParseMask(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int base = 10;
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 2])) != 0)
    {
        base = 16;
        at += 2;
    }
    else if (at < text.size() && text[at] == '0')
        base = 8;
    std::int64_t value = 0;
    for (; at < text.size(); ++at)
    {
        const char c = text[at];
        int digit = base;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit >= base)
            break;
        value = std::min<std::int64_t>(value * base + digit, std::int64_t{1} << 40);
    }
    return negative ? -value : value;
}

void MatrixLine::GetMatrixLineAttributes(MatrixLineAttributes& attributes, XmlNode* node, XmlBuildContext& context)
{
    const XmlNode* style = StyleNodeOf(node, context);
    if (const XmlAttribute* path = UIBuilderUtils::GetAttribute("img-path", node, style))
    {
        const std::string prefix = Aliased(path, context);
        attributes.onImage = prefix + "On.png";
        attributes.offImage = prefix + "Off.png";
    }
    if (const XmlAttribute* on = UIBuilderUtils::GetAttribute("img-on", node, style))
        attributes.onImage = Aliased(on, context);
    if (const XmlAttribute* off = UIBuilderUtils::GetAttribute("img-off", node, style))
        attributes.offImage = Aliased(off, context);
    if (const XmlAttribute* columns = UIBuilderUtils::GetAttribute("nb-column", node, nullptr))
        attributes.nbColumns = AtoiAttribute(columns, kMaxColumns);
    std::int64_t mask = 0;
    if (const XmlAttribute* text = UIBuilderUtils::GetAttribute("mask", node, style))
    {
        mask = ParseMask(std::string(text->value(), text->value_size()));
        if (mask == 0)
            VLOG(LogChannel::kDescription, CLog::kWarning, "unknown mask :",
                 std::string(text->value(), text->value_size()));
    }
    // Only the columns' bits count.
    const std::int32_t n = std::clamp(attributes.nbColumns, 0, kMaxColumns);
    attributes.mMask = static_cast<std::int32_t>(mask & ((std::int64_t{1} << n) - 1));
    if (const XmlAttribute* toParent = UIBuilderUtils::GetAttribute("mouse-to-parent", node, style))
        attributes.mouseToParent = GetBoolAttribute(toParent, "mouse-to-parent");
}

MatrixLine* MatrixLine::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    MatrixLineAttributes attributes;
    GetMatrixLineAttributes(attributes, node, context);
    if (attributes.nbColumns < 2 || attributes.nbColumns > kMaxColumns)
        throw CException("Matrix line " + name + ": nb-column " + DecimalText(attributes.nbColumns) +
                             " outside 2..24",
                         kCreateFunction, __LINE__);
    auto line = std::make_unique<MatrixLine>(name, context.mBuilder, parameters.id, attributes);
    // The bit set is an item index: anything else would reach the host as a value outside 0..1.
    IParameterController* controller = FindBoundController(*line, parameters.id);
    const std::int32_t items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
    if (controller == nullptr || controller->IsDataParameter() || items != (1 << attributes.nbColumns))
        throw CException("Matrix line " + name + ": parameter " + parameters.name + " must list " +
                             DecimalText(std::int64_t{1} << attributes.nbColumns) + " items (one per bit set of " +
                             DecimalText(attributes.nbColumns) + " columns), it lists " + DecimalText(items),
                         kCreateFunction, __LINE__);
    if (!attributes.onImage.empty() && !line->AddImage(kOnKey, attributes.onImage, true))
        throw CException("Can't find image " + attributes.onImage + " for matrixline " + name, kCreateFunction,
                         __LINE__);
    if (!attributes.offImage.empty() && !line->AddImage(kOffKey, attributes.offImage, true))
        throw CException("Can't find image " + attributes.offImage + " for matrixline " + name, kCreateFunction,
                         __LINE__);
    MidiAssignable::Init(*line, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         line.get());
    RegisterParamTooltip(line.get(), *line, context.mParamTooltipManager, parameters);
    return line.release();
}

MatrixLine::MatrixLine(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId,
                       const MatrixLineAttributes& attributes)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mParamId(paramId), mMask(attributes.mMask),
      mNbColumns(attributes.nbColumns), mMouseToParent(attributes.mouseToParent), mGestures(*this, *this)
{
}

std::int32_t MatrixLine::GetBits()
{
    IParameterController* controller = FindBoundController(*this, mParamId);
    if (controller == nullptr)
        return 0;
    const std::int32_t items = controller->GetNbDiscreteValues();
    if (items < 2)
        return 0;
    // The nearest index: exact for every bit set even where n x value falls a hair short of it.
    const auto index = std::lround(static_cast<double>(controller->GetValue()) * (items - 1));
    return static_cast<std::int32_t>(std::clamp<long>(index, 0, items - 1));
}

void MatrixLine::UpdateChildrenBounds()
{
    mCellSize = getHeight();
    const int half = getHeight() / 2;
    mColumnSpacing = mNbColumns > 1 ? static_cast<float>(getWidth() - 2 * half) / static_cast<float>(mNbColumns - 1)
                                    : 0.0f;
    repaint();
}

std::int32_t MatrixLine::ColumnAt(int x) const
{
    if (mColumnSpacing <= 0.0f)
        return -1;
    const auto column = static_cast<std::int32_t>(static_cast<float>(mCellSize / 4 + x) / mColumnSpacing);
    return column >= 0 && column < mNbColumns ? column : -1;
}

void MatrixLine::Draw(juce::Graphics& g)
{
    const std::int32_t bits = GetBits();
    for (std::int32_t i = 0; i < mNbColumns; ++i)
    {
        if ((mMask & (1 << i)) == 0)
            continue;
        const juce::Image image = GetImage((bits & (1 << i)) != 0 ? kOnKey : kOffKey);
        if (!image.isValid())
            continue;
        const auto x = static_cast<int>(static_cast<float>(i) * mColumnSpacing);
        const int w = x + mCellSize > getWidth() ? getWidth() - x : mCellSize;
        g.drawImage(image, x, 0, w, mCellSize, 0, 0, image.getWidth(), image.getHeight());
    }
}

void MatrixLine::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled()))
        return;
    const std::int32_t column = ColumnAt(event.x);
    if (column != -1 && (mMask & (1 << column)) != 0)
        GuardedCall(*this, "matrix cell", [&] {
            IParameterController* controller = FindBoundController(*this, mParamId);
            const std::int32_t items = controller != nullptr ? controller->GetNbDiscreteValues() : 0;
            if (items < 2)
                return;
            const std::int32_t bits = GetBits() ^ (1 << column);
            const EditGestures::OneOff oneOff(mGestures);
            mGestures.WriteValue(mParamId, static_cast<float>(static_cast<double>(bits) / (items - 1)), true);
        });
    SmartComponent::mouseDown(event);
}

void MatrixLine::UpdateViewFromModel(std::int32_t)
{
    repaint();
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    if (!mMouseToParent)
        return;
    if (auto* listener = dynamic_cast<ISmartComponentListener*>(getParentComponent()))
        AddListener(listener);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(event);
}

void MatrixLine::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(event);
}

void MatrixLine::mouseMove(const juce::MouseEvent& event)
{
    // The smart component tells the listeners (the highlight) while enabled.
    SmartComponent::mouseMove(event);
}

// ---- Highlight ----

void MatrixHighlight::GetMatrixHighlightAttributes(MatrixHighlightAttributes& attributes, XmlNode* node,
                                                   XmlBuildContext& context)
{
    attributes.nbColumns = AtoiAttribute(UIBuilderUtils::GetAttribute("columns", node, nullptr), 0);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("color", node, nullptr))
        attributes.colour = AColour::GetColourFromAttribute(colour, context);
    if (const XmlAttribute* colour = UIBuilderUtils::GetAttribute("hl-color", node, nullptr))
        attributes.highlightColour = AColour::GetColourFromAttribute(colour, context);
}

MatrixHighlight::MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes)
    : SmartComponent(name), ISmartComponentListener(name), mNbColumns(std::max(attributes.nbColumns, 0)),
      mColumnX(static_cast<std::size_t>(mNbColumns), 0), mColour(attributes.colour),
      mHighlightColour(attributes.highlightColour)
{
}

MatrixHighlight::~MatrixHighlight()
{
    // The rows go after this listener part: they must not call it on their way out.
    for (std::size_t i = 0; i < GetOwnedChildCount(); ++i)
        GetOwnedChild(i)->RemoveListener(this);
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    mNbRows = static_cast<std::int32_t>(GetOwnedChildCount());
    mRowY.assign(static_cast<std::size_t>(mNbRows), 0);
    UpdateChildrenBounds();
}

void MatrixHighlight::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (mNbRows == 0 || GetOwnedChildCount() < static_cast<std::size_t>(mNbRows))
        return;
    const SmartComponent* first = GetOwnedChild(0);
    mFirstRowX = first->getX();
    mCellHeight = first->getHeight();
    mHalfCell = mCellHeight / 2;
    mColumnSpacing = mNbColumns > 1 ? static_cast<float>(first->getWidth() - mCellHeight) /
                                          static_cast<float>(mNbColumns - 1)
                                    : 0.0f;
    for (std::size_t i = 0; i < mRowY.size(); ++i)
        mRowY[i] = GetOwnedChild(i)->getY();
    for (std::size_t i = 0; i < mColumnX.size(); ++i)
        mColumnX[i] = mCellHeight / 2 + static_cast<std::int32_t>(static_cast<float>(i) * mColumnSpacing) + mFirstRowX;
}

void MatrixHighlight::Draw(juce::Graphics& g)
{
    if (mColumnX.empty() || mRowY.empty())
        return;
    const float t = static_cast<float>(getHeight()) * 0.005f;
    const auto yEnd = static_cast<float>(mRowY.back() + mHalfCell);
    const auto width = static_cast<float>(getWidth());
    g.setColour(mColour);
    for (const std::int32_t x : mColumnX)
        g.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), yEnd, t);
    for (const std::int32_t y : mRowY)
    {
        const auto centre = static_cast<float>(y + mCellHeight / 2);
        g.drawLine(0.0f, centre, width, centre, t);
    }
    g.setColour(mIsHovered ? mHighlightColour : juce::Colour(0x00FFFFFFu));
    if (mHoveredColumn >= 0 && static_cast<std::size_t>(mHoveredColumn) < mColumnX.size())
    {
        const auto x = static_cast<float>(mColumnX[static_cast<std::size_t>(mHoveredColumn)]);
        g.drawLine(x, 0.0f, x, yEnd, 2.0f * t);
    }
    const auto y = static_cast<float>(mCellHeight / 2 + mHoveredRowY);
    g.drawLine(0.0f, y, width, y, 2.0f * t);
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& event)
{
    mIsHovered = true;
    repaint();
    SmartComponent::mouseEnter(event);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& event)
{
    mIsHovered = false;
    repaint();
    SmartComponent::mouseExit(event);
}

void MatrixHighlight::onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&)
{
    mIsHovered = true;
}

void MatrixHighlight::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    mIsHovered = false;
}

void MatrixHighlight::onSmartComponentMouseMove(SmartComponent* source, const juce::MouseEvent& event)
{
    if (source == nullptr)
        return;
    const auto reach = 0.5f * static_cast<float>(std::lround(mColumnSpacing));
    std::int32_t column = -1;
    for (std::size_t i = 0; i < mColumnX.size(); ++i)
        if (std::fabs(static_cast<float>(event.x - mColumnX[i])) <= reach)
        {
            column = static_cast<std::int32_t>(i);
            break;
        }
    const std::int32_t rowY = source->getY();
    if (column != mHoveredColumn || rowY != mHoveredRowY)
    {
        mHoveredColumn = column;
        mHoveredRowY = rowY;
        repaint();
    }
    SmartComponent::mouseMove(event);
}

} // namespace Velquin::JuceVelquinLib
