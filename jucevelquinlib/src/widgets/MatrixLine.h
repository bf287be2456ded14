#pragma once
// A routing or step matrix. A matrix line ("matrixline") is one row of cells, each one bit of a bit set held
// in one parameter, drawn with an "on" or an "off" image; a click toggles that bit, as one host write (begin,
// set, end). A matrix highlight ("matrixhighlight") holds the rows as its children and draws grid lines
// through the column and row centres and, while the mouse is over it or a row, a thicker cross through the
// hovered cell.
// The bit set is the item index of a discrete parameter of 2^columns items, so the host only ever sees a
// normalised value; a line bound otherwise, or with "nb-column" outside 2..24, is refused at build.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct MatrixLineAttributes
{
    std::string onImage;
    std::string offImage;
    std::int32_t mMask = 0;
    std::int32_t nbColumns = 24;
    bool mouseToParent = true;
};

class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::int32_t kMaxColumns = 24;

    // The factory of "matrixline". Throws CException for an image not found, "nb-column" outside 2..24, or a
    // parameter that is not discrete with 2^columns items.
    static MatrixLine* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static void GetMatrixLineAttributes(MatrixLineAttributes& attributes, XmlNode* node,
                                        DeclarativeUI::XmlBuildContext& context);
    // strtol with base 0 (decimal, "0x" hexadecimal, leading-0 octal), whatever the locale; 0 without digits.
    static std::int64_t ParseMask(const std::string& text);

    MatrixLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId,
               const MatrixLineAttributes& attributes);

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    bool IsHovered() const override { return isMouseOver(false); }
    void UpdateViewFromModel(std::int32_t paramId) override;

    // The bit set the parameter holds now.
    std::int32_t GetBits();
    // The column under x (in the line's coordinates); -1 outside the columns.
    std::int32_t ColumnAt(int x) const;
    std::int32_t GetMask() const { return mMask; }
    std::int32_t GetNbColumns() const { return mNbColumns; }
    float GetColumnSpacing() const { return mColumnSpacing; }

private:
    std::int32_t mParamId;
    std::int32_t mMask;
    std::int32_t mNbColumns;
    float mColumnSpacing = 0.0f;
    std::int32_t mCellSize = 0;
    bool mMouseToParent;
    EditGestures mGestures;
};

struct MatrixHighlightAttributes
{
    std::int32_t nbColumns = 0;
    juce::Colour colour{0x00000000u};
    juce::Colour highlightColour{0x00000000u};
};

class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    // Reads "columns", "color" and "hl-color" from the node itself. Throws CException for a malformed colour.
    static void GetMatrixHighlightAttributes(MatrixHighlightAttributes& attributes, XmlNode* node,
                                             DeclarativeUI::XmlBuildContext& context);

    MatrixHighlight(const std::string& name, const MatrixHighlightAttributes& attributes);
    ~MatrixHighlight() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* source, const juce::MouseEvent& event) override;

    std::int32_t GetHoveredColumn() const { return mHoveredColumn; }
    std::int32_t GetHoveredRowY() const { return mHoveredRowY; }
    bool IsHoveredNow() const { return mIsHovered; }
    const std::vector<std::int32_t>& GetColumnX() const { return mColumnX; }
    const std::vector<std::int32_t>& GetRowY() const { return mRowY; }

private:
    std::int32_t mNbColumns;
    std::int32_t mNbRows = 0;
    std::int32_t mHoveredColumn = 0;
    std::int32_t mHoveredRowY = 0;
    bool mIsHovered = false;
    float mColumnSpacing = 0.0f;
    std::int32_t mCellHeight = 0;
    std::int32_t mHalfCell = 0;
    std::int32_t mFirstRowX = 0;
    std::vector<std::int32_t> mColumnX;
    std::vector<std::int32_t> mRowY;
    juce::Colour mColour;
    juce::Colour mHighlightColour;
};

} // namespace Velquin::JuceVelquinLib
