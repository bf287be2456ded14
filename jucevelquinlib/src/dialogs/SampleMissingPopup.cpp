/*
 * Draws the missing-sample list as rows of a text box and a button, and turns clicks into locate
 * requests. MissingSamples calls the row hooks after changing its list, and they keep mTextBoxes
 * and mButtons at the same indices as GetMissing(), which is how a clicked button finds its
 * sample. Sizes are stored as ratios of the popup's width when its children have loaded, and
 * UpdateChildrenBounds derives heights, row positions and fonts from them. A click posts a
 * LocateMessage, and handleMessage then starts the chooser through Locate.
 */
#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"

#include <algorithm>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kTopName[] = "SampleMissingPopup Top";
constexpr char kBottomName[] = "SampleMissingPopup Bottom";
constexpr char kOkButtonName[] = "SampleMissingPopup Ok Button";

// Rows are 100 pixels high at the width the GUI was designed for.
constexpr float kDesignRowHeight = 100.0f;

// An absent attribute and a kNoColour result both become 0, which is fully transparent.
juce::Colour ReadColour(const char* name, const XmlNode* node, const XmlNode* style, const XmlBuildContext& context)
{
    const std::string text = UIBuilderUtils::GetStringAttribute(name, node, style, "", context.mStringConstants);
    if (text.empty())
        return juce::Colour(0u);
    const juce::Colour colour = ParseHexColour(text);
    return colour == kNoColour ? juce::Colour(0u) : colour;
}

} // namespace

SampleMissingPopup* SampleMissingPopup::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlAttribute* title = node->first_attribute("title");
    // String constants are expanded before the comparison, so the title may be given through an
    // alias.
    if (title == nullptr || ApplyStringAliases(std::string(title->value(), title->value_size()),
                                               context.mStringConstants) != kTitle)
        throw CException("sample-missing-popup must have title=\"SampleMissingPopup\".",
                         "jucevelquinlib/src/dialogs/SampleMissingPopup", __LINE__);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    SampleMissingStyle look;
    look.textBoxText = ReadColour("sample-text-color", node, style, context);
    // The buttons share the text boxes' text and background colours; only the hover colour is
    // their own.
    look.buttonText = look.textBoxText;
    look.textBoxBackground = ReadColour("sample-bg-color", node, style, context);
    look.buttonBackground = look.textBoxBackground;
    look.buttonHover = ReadColour("sample-button-hover", node, style, context);
    const std::string font = UIBuilderUtils::GetStringAttribute("sample-font", node, style, "", context.mStringConstants);
    // The two font sizes are required only when a font is named; otherwise the style keeps its
    // default fonts.
    if (!font.empty())
    {
        const float textBoxSize =
            UIBuilderUtils::GetRequiredFloatAttribute("sample-textbox-fontsize", node, style, context, "");
        const float buttonSize =
            UIBuilderUtils::GetRequiredFloatAttribute("sample-button-fontsize", node, style, context, "");
        const juce::Font typeface = AFont::Instance().GetFont(font);
        look.textBoxFont = typeface.withPointHeight(textBoxSize);
        look.buttonFont = typeface.withPointHeight(buttonSize);
    }
    bool copy = false;
    if (const XmlAttribute* flag = UIBuilderUtils::GetAttribute("copy-no-relocate", node, style))
        copy = GetBoolAttributeWithDefines(flag, name, context.mNumberConstants, context.mStringConstants);
    return new SampleMissingPopup(name, look, copy);
}

SampleMissingPopup::SampleMissingPopup(const std::string& name, const SampleMissingStyle& style, bool copyNoRelocate)
    : ATopLevelComponent(name, false, false, true, false, true), mStyle(style)
{
    SetCopyNoRelocate(copyNoRelocate);
}

SampleMissingPopup::~SampleMissingPopup()
{
    // Done first, so that no manager can report to the popup while its rows are being taken apart.
    // The base destructor's own call then finds an empty list.
    LeaveManagers();
    // Still null if loading never got as far as finding the button.
    if (mOkButton != nullptr)
        mOkButton->RemoveListener(this);
    for (const auto& button : mButtons)
        button->RemoveListener(this);
}

void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mTop = GetChildByName(kTopName, true);
    mBottom = GetChildByName(kBottomName, true);
    if (mTop == nullptr || mBottom == nullptr)
        throw CException("Missing mandatory Top and/or Bottom part in SampleMissingPopup",
                         "jucevelquinlib/src/dialogs/SampleMissingPopup", __LINE__);
    // The loaded width is the reference for every ratio below. At a width of 2400 a row's ratio is
    // 100 / 2400, so a popup later 1200 wide gets rows 50 high.
    const float width = static_cast<float>(getWidth());
    // A popup without a width has no proportions to keep.
    const auto ratio = [width](float length) { return width > 0.0f ? length / width : 0.0f; };
    mTopRatio = ratio(static_cast<float>(mTop->getHeight()));
    mBottomRatio = ratio(static_cast<float>(mBottom->getHeight()));
    mOkButton = dynamic_cast<Button*>(GetChildByName(kOkButtonName, true));
    if (mOkButton == nullptr)
        throw CException("Missing mandatory Ok Button in SampleMissingPopup",
                         "jucevelquinlib/src/dialogs/SampleMissingPopup", __LINE__);
    mOkButton->AddListener(this);
    mRowRatio = ratio(kDesignRowHeight);
    mTextBoxFontRatio = ratio(mStyle.textBoxFont.getHeightInPoints());
    mButtonFontRatio = ratio(mStyle.buttonFont.getHeightInPoints());
    UpdateChildrenBounds();
}

int SampleMissingPopup::HeightFor(std::size_t rows) const
{
    const float width = static_cast<float>(getWidth());
    // The rows' total is truncated once, while the layout truncates each row. With that ratio and
    // a width of 1000, two rows count 83 pixels here but are laid out as 2 * 41 = 82, leaving one
    // pixel above the bottom part.
    return static_cast<int>(static_cast<float>(rows) * mRowRatio * width) + static_cast<int>(width * mTopRatio) +
           static_cast<int>(width * mBottomRatio);
}

// Does only the base class's part until the top and bottom are known. After that the height
// follows from the width and the row count, so the rows must be in mButtons before this is called.
void SampleMissingPopup::UpdateChildrenBounds()
{
    ATopLevelComponent::UpdateChildrenBounds();
    if (mInLayout || mTop == nullptr || mBottom == nullptr)
        return;
    const int height = HeightFor(mButtons.size());
    if (height != getHeight())
    {
        // If setting the height leads back into this method, the flag ends the inner call after
        // the base class's part; the outer call then places the children once, at the new height.
        mInLayout = true;
        SetHeight(height);
        mInLayout = false;
    }
    const int width = getWidth();
    const float w = static_cast<float>(width);
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), static_cast<int>(w * mTopRatio));
    const int bottom = static_cast<int>(w * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottom, mBottom->getWidth(), bottom);

    const int row = static_cast<int>(w * mRowRatio);
    // Margins scale with the width too. At width 1200 and row height 50, the margin is 35, the box
    // is 960 wide and 40 high, starting 5 below the row's top, and the button runs from x 1030
    // with a width of 135.
    const int margin = width * 70 / 2400;
    const int first = mTop->getY() + mTop->getHeight();
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        const int y = first + static_cast<int>(i) * row + row / 10;
        const int h = row - 2 * (row / 10);
        mTextBoxes[i]->setBounds(margin, y, 4 * width / 5, h);
        const int x = mTextBoxes[i]->getRight() + margin;
        mButtons[i]->setBounds(x, y, width - margin - x, h);
    }
    // Rows made from now on take the fonts at this width.
    if (w * mTextBoxFontRatio > 0.0f)
        mStyle.textBoxFont = mStyle.textBoxFont.withPointHeight(w * mTextBoxFontRatio);
    if (w * mButtonFontRatio > 0.0f)
        mStyle.buttonFont = mStyle.buttonFont.withPointHeight(w * mButtonFontRatio);
}

void SampleMissingPopup::RowAdded(std::size_t row)
{
    // The sample is already in GetMissing() when this hook runs, but the view has no entry for it
    // yet.
    const MissingSample& sample = GetMissing()[row];
    auto button = std::make_unique<Button>("", false);
    auto box = std::make_unique<JuceVelquinLib::TextBox>("", TextBoxAttributes{});
    box->SetTextAndResetCaret(sample.path);
    box->SetEditable(true);
    box->SetAttribute("text-color", AttributeValue(mStyle.textBoxText));
    box->SetAttribute("bg-color", AttributeValue(mStyle.textBoxBackground));
    box->SetFont(mStyle.textBoxFont);
    box->setInterceptsMouseClicks(true, true);

    // The label is chosen when the row is made; changing the copy setting later does not relabel
    // existing rows.
    button->SetText(GetCopyNoRelocate() ? "Reimport" : "Locate");
    button->SetAttribute("text-color", AttributeValue(mStyle.buttonText));
    button->SetAttribute("bg-color", AttributeValue(mStyle.buttonBackground));
    button->SetFont(mStyle.buttonFont);
    button->SetHoverColour(mStyle.buttonHover);
    // What the button shows now is its plain look.
    button->UpdateAfterChildrenLoading();
    button->AddListener(this);

    // JUCE does not take ownership here: the unique_ptrs in the two vectors keep the row's
    // components alive.
    addAndMakeVisible(box.get());
    addAndMakeVisible(button.get());
    mTextBoxes.insert(mTextBoxes.begin() + static_cast<std::ptrdiff_t>(row), std::move(box));
    mButtons.insert(mButtons.begin() + static_cast<std::ptrdiff_t>(row), std::move(button));
    // Comes after both insertions, because the height is computed from mButtons.size() and the
    // loop reads both vectors at each index.
    UpdateChildrenBounds();
}

void SampleMissingPopup::RowPathChanged(std::size_t row)
{
    mTextBoxes[row]->SetTextAndResetCaret(GetMissing()[row].path);
}

void SampleMissingPopup::RowRemoved(std::size_t row)
{
    const auto at = static_cast<std::ptrdiff_t>(row);
    // The listener and the parent let go of the components before the erases destroy them.
    mButtons[row]->RemoveListener(this);
    removeChildComponent(mButtons[row].get());
    removeChildComponent(mTextBoxes[row].get());
    mButtons.erase(mButtons.begin() + at);
    mTextBoxes.erase(mTextBoxes.begin() + at);
    UpdateChildrenBounds();
}

// A report while the popup is open only changes the rows. After OK has hidden it, the next report
// of a missing sample opens it again.
void SampleMissingPopup::SampleReportedMissing()
{
    if (!isVisible())
        Show("");
}

// Can come repeatedly with an empty list, hence the test before hiding.
void SampleMissingPopup::NoSampleLeft()
{
    if (isVisible())
        Hide("");
}

void SampleMissingPopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    // OK only hides the popup; the rows stay listed.
    if (component != nullptr && component == mOkButton)
    {
        Hide("");
        return;
    }
    const auto found = std::find_if(mButtons.begin(), mButtons.end(),
                                    [component](const auto& button) { return button.get() == component; });
    if (found == mButtons.end())
    {
        ATopLevelComponent::onSmartComponentClicked(component, event);
        return;
    }
    const MissingSample& sample = GetMissing()[static_cast<std::size_t>(found - mButtons.begin())];
    // The message carries its own copies of the id and path, because the row may have moved or
    // gone by the time it is handled. Posting also lets the click return first: a successful
    // choice removes the row and destroys the clicked button.
    postMessage(new LocateMessage(sample.id, sample.path));
}

void SampleMissingPopup::handleMessage(const juce::Message& message)
{
    try
    {
        // Messages of other types are ignored. The popup passes itself as the owner, so the
        // chooser's answer is dropped once the popup has been deleted.
        if (const auto* locate = dynamic_cast<const LocateMessage*>(&message))
            Locate(*this, locate->id, locate->path);
    }
    catch (const std::exception& e)
    {
        CLog::Log(LogChannel::kGui, CLog::kError, "Locating a missing sample failed: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
