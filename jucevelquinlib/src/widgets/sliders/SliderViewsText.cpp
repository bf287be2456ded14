/*
 * Shows the painted parameter's value as text on a slider and lets the user type a new one.
 * UpdateViewFromModel turns the controller's value into the text, by a table of fixed texts, the
 * parameter's own description or plain decimals. For typing, a press arms the slider, keyPressed
 * hands the first character to a hidden editor, and the editor's change callback opens it over the
 * text. Return sends the number through TypedValue to SetCurrentValue, and SetEditing(false)
 * closes and disarms. UpdateAfterChildrenLoading must run first, as it creates the editor.
 * AnalyseItemList must run again whenever the painted parameter changes, because TypedValue relies
 * on its result.
 */
#include "jucevelquinlib/src/widgets/sliders/SliderViewsText.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {

namespace {

namespace UI = DeclarativeUI;
namespace Utils = DeclarativeUI::UIBuilderUtils;

constexpr char kSourceFile[] = "jucevelquinlib/src/widgets/sliders/SliderViews";
constexpr char kDisplayMapping[] = "display-mapping";
constexpr char kDisplayUnit[] = "display-unit";
constexpr char kPrecisionDisplayed[] = "precision-displayed";
constexpr char kAdaptPrecision[] = "adapt-precision";
constexpr char kTextForValue[] = "text-for-value";
constexpr char kSpanHeight[] = "span-height";
constexpr char kValueMarker[] = "value-marker";
constexpr char kDisplayMappingSlot[] = "DisplayMapping";
// One set with three uses: which keys start typing, which list items count as numbers, and what
// the editor's filter lets in. A character added here changes all three.
constexpr char kTypedCharacters[] = "-0.123456789";

// Keys without a text character, such as the arrows, carry 0 and are turned down first.
bool IsTypedCharacter(juce::juce_wchar c)
{
    return c != 0 && juce::String(kTypedCharacters).containsChar(c);
}

// Looks only at the characters, not at their order: "12.5" survives the filter unchanged and is
// numeric, "12 dB" shrinks to "12" and is not. An empty item also passes.
bool IsNumericItem(const juce::String& item)
{
    return item.equalsIgnoreCase(item.retainCharacters(kTypedCharacters));
}

} // namespace

TextSlider::TextSlider(const std::string& name, const ISliderAttribute& attributes,
                       UI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids)
    : ISlider(name, attributes, generator, ids)
{
    // The slider shows its own value: the shared parameter display leaves it alone.
    SetShowTooltip(false);
}

TextSlider::~TextSlider()
{
    // A slider destroyed while armed (a rebuild, a resolution switch) must not stay a desktop listener.
    juce::Desktop::getInstance().removeGlobalMouseListener(&mDesktopClicks);
    if (mEditor != nullptr)
    {
        // The editor keeps a plain pointer to its listener, so the slider unhooks itself before it
        // lets the editor go.
        mEditor->removeListener(this);
        removeChildComponent(mEditor.get());
    }
    mEditor.reset();
}

const UI::AttributeRegistry& TextSlider::GetAttributeTable()
{
    // Built once, on the first call, and shared by all sliders of this type; it starts from the
    // ISlider table, so inherited attributes stay reachable.
    static const UI::AttributeRegistry registry = [] {
        UI::AttributeRegistry table(kViewName, ISlider::GetAttributeTable());
        // The defaults given here are for the table only. ReadViewAttributes has its own fallback
        // of 3 for the precision, so a new default has to be changed in both places.
        table.AddBoolMember(kDisplayMapping, &TextSlider::mDisplayMapping, true)
            .AddBoolMember(kDisplayUnit, &TextSlider::mDisplayUnit, false)
            .Set(kPrecisionDisplayed,
                 {UI::AttributeKind::UInt, std::uint64_t{3},
                  [](const UI::AttributesHolder& h) {
                      // The member is 32 bits wide and the attribute value 64, so the precision
                      // needs its own getter and setter with casts instead of a member pointer.
                      return UI::AttributeValue(
                          static_cast<std::uint64_t>(UI::AttributeRegistry::Cast<TextSlider>(h).mPrecisionDisplayed));
                  },
                  [](UI::AttributesHolder& h, const UI::AttributeValue& v) {
                      UI::AttributeRegistry::Cast<TextSlider>(h).mPrecisionDisplayed =
                          static_cast<std::uint32_t>(v.ToUnsigned());
                  },
                  nullptr, 0});
        table.AddBoolMember(kAdaptPrecision, &TextSlider::mAdaptPrecision, false)
            .AddFloatMember(kSpanHeight, &TextSlider::mSpanHeight, 0.2f)
            .AddBoolMember(kValueMarker, &TextSlider::mValueMarker, false);
        return table;
    }();
    return registry;
}

// Takes each attribute from the element or, failing that, from its predefined style. Attributes
// found in neither keep the member's value, except the precision, which becomes 3, and the value
// marker, which becomes false.
void TextSlider::ReadViewAttributes(XmlNode* node, UI::XmlBuildContext& context)
{
    const std::string& name = getName().toStdString();
    const XmlNode* style = Utils::GetStyleNode(Utils::GetAttribute(UI::kPredefinedStyleAttribute, node, nullptr),
                                               context.mPredefinedStyles, context.mStringConstants);
    if (const XmlAttribute* a = Utils::GetAttribute(kDisplayMapping, node, style))
        mDisplayMapping = GetBoolAttribute(a, name);
    // The unit and adapt-precision attributes are read only with display mapping on; with it off
    // at this point they are ignored, even if the DisplayMapping slot turns mapping on later.
    if (mDisplayMapping)
    {
        if (const XmlAttribute* a = Utils::GetAttribute(kDisplayUnit, node, style))
            mDisplayUnit = GetBoolAttribute(a, name);
        if (const XmlAttribute* a = Utils::GetAttribute(kAdaptPrecision, node, style))
            mAdaptPrecision = GetBoolAttribute(a, name);
    }
    // Clamped before the cast: -1 would otherwise become 4294967295 decimals.
    mPrecisionDisplayed = static_cast<std::uint32_t>(
        std::max(0, Utils::GetOptionalIntAttribute(kPrecisionDisplayed, node, style, 3, context)));

    // The attribute may be repeated, once per fixed text. The style's entries are used only when
    // the element has none of its own; the two sets are not merged.
    XmlAttributeCursor cursor = FindAttribute(node, kTextForValue);
    if (!cursor && style != nullptr)
        cursor = FindAttribute(style, kTextForValue);
    for (; cursor; cursor.Next())
    {
        const std::string text(cursor->value(), cursor->value_size());
        // Only the first semicolon splits, so "0.25;Low;Mid" gives the value 0.25 and the text
        // "Low;Mid".
        const std::size_t split = text.find(';');
        if (split == std::string::npos)
            throw CException(std::string(kTextForValue) + " attribute malformed in " + name +
                                 ". Should be 'value_in_float;text'.",
                             kSourceFile, __LINE__);
        const double value = ArithmeticExpression::evaluate(text.substr(0, split), context.mNumberConstants);
        // The key is narrowed to float because UpdateViewFromModel looks it up with a float. A
        // later entry for the same value replaces the earlier one.
        mTextForValue[static_cast<float>(value)] = text.substr(split + 1);
    }

    mSpanHeight = Utils::GetOptionalFloatAttribute(kSpanHeight, node, style, mSpanHeight, context);
    const XmlAttribute* marker = Utils::GetAttribute(kValueMarker, node, style);
    mValueMarker = marker != nullptr && GetBoolAttributeWithConstants(marker, name, context.mNumberConstants);
}

// Fixed decimals with no mapping and no unit: 0.5 with a precision of 3 gives "0.500".
std::string TextSlider::RawValueText(float value) const
{
    return FormatNumber(static_cast<double>(value), NumberFormat::kFixed, static_cast<int>(mPrecisionDisplayed));
}

// Text for the parameter's current value as its controller describes it. A discrete parameter
// gives its list item, with the unit only if itemWithUnit is set; a continuous one ignores that
// flag and gets its unit whenever mDisplayUnit is on and the unit is not empty.
std::string TextSlider::ValueText(std::int32_t paramId, bool itemWithUnit)
{
    UI::IParameterController* c = GetParameterController(paramId);
    std::string text;
    if (c->IsDiscrete() != 0)
    {
        // A description with fewer items than steps shows nothing for the steps it lacks.
        const std::vector<std::string> items = c->GetItemList();
        // A negative index turns into a huge unsigned one and so also fails the range test below.
        const auto index = static_cast<std::size_t>(c->GetDiscreteIndex());
        text = index < items.size() ? items[index] : std::string();
        if (!itemWithUnit)
            return text;
    }
    else
        text = GetParamValueAsString(paramId);
    if (mDisplayUnit && !c->GetUnit().empty())
        text += " " + c->GetUnit();
    return text;
}

// The base class hears about every parameter, but the text follows only the painted one.
void TextSlider::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider::UpdateViewFromModel(paramId);
    if (paramId != GetPaintedParamId())
        return;
    UI::IParameterController* c = GetParameterController(paramId);
    float x = c->GetValue();
    // The fixed texts and the raw number both use the reversed value: 0.25 in the controller is
    // looked up as 0.75. ValueText reads the controller itself and is not affected.
    if (mReverse)
        x = 1.0f - x;
    std::string text;
    if (mDisplayMapping)
    {
        // This is an exact float match, without tolerance, so a fixed text appears only when the
        // value equals its key to the last bit.
        const auto found = mTextForValue.find(x);
        text = found != mTextForValue.end() ? found->second : ValueText(paramId, true);
    }
    else
        text = RawValueText(x);
    SetText(text);
    repaint();
}

void TextSlider::SetParamIdxToPaint(std::size_t index)
{
    // The base class takes the new index first, since both calls below work on the painted
    // parameter's id.
    ISlider::SetParamIdxToPaint(index);
    AnalyseItemList();
    UpdateViewFromModel(GetPaintedParamId());
}

void TextSlider::Draw(juce::Graphics& g)
{
    SmartComponent::Draw(g);
    const int width = getWidth();
    // With a value marker the text side keeps the upper half, rounded up: 21 of 41 pixels. The
    // brackets and overlays below stay within that height.
    const int a = mValueMarker ? (getHeight() + 1) / 2 : getHeight();
    const auto w = static_cast<float>(width);
    const auto af = static_cast<float>(a);
    // Corner brackets show that the slider is armed and waiting for a number. They are left out
    // once the editor is open and on rounded sliders. Each arm is 15% of the height, so 6 pixels
    // for 40.
    if (mArmed && !mEditing && GetRoundedCornerSizePixels() == 0.0f)
    {
        const float d = 0.15f * af;
        juce::Path corners;
        corners.startNewSubPath(0.0f, d);
        corners.lineTo(0.0f, 0.0f);
        corners.lineTo(d, 0.0f);
        corners.startNewSubPath(w - d, 0.0f);
        corners.lineTo(w, 0.0f);
        corners.lineTo(w, d);
        corners.startNewSubPath(w, af - d);
        corners.lineTo(w, af);
        corners.lineTo(w - d, af);
        corners.startNewSubPath(d, af);
        corners.lineTo(0.0f, af);
        corners.lineTo(0.0f, af - d);
        g.setColour(GetTextColour());
        g.strokePath(corners, juce::PathStrokeType(1.0f));
    }
    const std::int32_t painted = GetPaintedParamId();
    // Starts from the first entry as a fallback for a painted id that matches none, so the list
    // must hold at least one entry.
    const UI::ParamControllerEntry* entry = &GetEntries().front();
    for (const UI::ParamControllerEntry& e : GetEntries())
        if (e.paramId == painted)
        {
            entry = &e;
            break;
        }
    if (entry->midi.PaintLearnOverlay(g))
        g.fillRect(0, 0, width, a);
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        g.fillRect(0, 0, width, a);
    }
}

// Draws a bar along the bottom edge, from the centre to the right for a positive length and to the
// left for a negative one. At 101 by 40 pixels, with a length of 0.5 and a span height of 0.2, it
// is 24.75 wide and 8 high, from x 50.5 and y 31.
void TextSlider::DrawSpan(juce::Graphics& g, float, float length, juce::Colour a, juce::Colour b, bool twoSided)
{
    g.setColour(a.overlaidWith(b));
    const float w2 = static_cast<float>(getWidth()) * 0.5f;
    const auto h = static_cast<float>(getHeight());
    const float span = (w2 - 1.0f) * length;
    const float bar = h * mSpanHeight;
    // A rectangle needs a positive width, so a negative span moves the left edge and flips the
    // sign.
    if (span >= 0.0f)
        g.fillRect(w2, h - bar - 1.0f, span, bar);
    else
        g.fillRect(w2 + span, h - bar - 1.0f, -span, bar);
    if (!twoSided)
        return;
    // The two-sided form mirrors the bar on the other side of the centre at half its height, which
    // keeps the main direction readable.
    const float half = h * mSpanHeight * 0.5f;
    if (span > 0.0f)
        g.fillRect(w2 - span, h - half - 1.0f, span, half);
    else
        g.fillRect(w2, h - half - 1.0f, -span, half);
}

void TextSlider::DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId)
{
    if (!mValueMarker)
        return;
    g.setFont(GetEffectiveFont());
    g.setColour(a.overlaidWith(b));
    // An id of -1 stands for no parameter, so the passed value is printed instead. List items come
    // without their unit here.
    const std::string text =
        mDisplayMapping && paramId != -1 ? ValueText(paramId, false) : RawValueText(value);
    const int half = getHeight() / 2;
    g.drawText(juce::String::fromUTF8(text.c_str()),
               juce::Rectangle<float>(0.0f, static_cast<float>(half), static_cast<float>(getWidth()),
                                      static_cast<float>(half)),
               juce::Justification(mJustification), true);
}

// Records whether the painted parameter's items are all numbers and how they are sorted: 1 for
// strictly rising, 2 for strictly falling, 0 for neither. "1, 2, 4" gives 1, while "4, 2, 2" gives
// 0 because equal neighbours break both tests. A single item counts as rising. Continuous
// parameters and empty lists end as not numeric.
void TextSlider::AnalyseItemList()
{
    mItemOrder = 0;
    UI::IParameterController* c = GetParameterController(GetPaintedParamId());
    const std::vector<std::string> items = c->IsDiscrete() != 0 ? c->GetItemList() : std::vector<std::string>();
    if (items.empty())
    {
        mItemsNumeric = false;
        return;
    }
    const juce::String first = juce::String::fromUTF8(items.front().c_str());
    mItemsNumeric = IsNumericItem(first);
    float previous = first.getFloatValue();
    bool ascending = true;
    bool descending = true;
    const auto count = static_cast<std::size_t>(std::max(0, c->GetNbDiscreteValues()));
    for (std::size_t i = 1; i < count && i < items.size(); ++i)
    {
        const juce::String item = juce::String::fromUTF8(items[i].c_str());
        mItemsNumeric = mItemsNumeric && IsNumericItem(item);
        // After one item that is not a number the order no longer matters, because TypedValue
        // checks mItemsNumeric before it looks at mItemOrder.
        if (!mItemsNumeric)
            continue;
        const float v = item.getFloatValue();
        ascending = ascending && v > previous;
        descending = descending && previous > v;
        previous = v;
    }
    mItemOrder = ascending ? 1 : descending ? 2 : 0;
}

// The one place that switches between shown text and open editor. Closing also disarms the slider,
// so the next press has to arm it again. It copes with a missing editor and may be called
// repeatedly with the same value.
void TextSlider::SetEditing(bool show)
{
    mEditing = show;
    mTextDisplayed = !show;
    if (mEditor != nullptr)
    {
        mEditor->setWantsKeyboardFocus(show);
        mEditor->setVisible(show);
        mEditor->setInterceptsMouseClicks(show, show);
        mEditor->setCaretVisible(show);
        if (show)
        {
            // While the editor is open the slider must not take the keyboard focus back;
            // InterceptMouseEvent allows it again on the next arming.
            setWantsKeyboardFocus(false);
            // JUCE expects a component to be on screen before it grabs the focus.
            if (mEditor->isShowing())
                mEditor->grabKeyboardFocus();
        }
    }
    if (!show)
    {
        if (mEditor != nullptr)
            mEditor->clear();
        juce::Desktop::getInstance().removeGlobalMouseListener(&mDesktopClicks);
        mArmed = false;
    }
    repaint();
}

// Arms the slider for typing on events of kind 0 and returns false on every path.
bool TextSlider::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t&)
{
    if (kind != 0)
        return false;
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Already armed with the focus here or in the editor: arming again would clear what the user
    // is typing.
    if (mArmed && focused != nullptr && (focused == this || isParentOf(focused)))
        return false;
    if (mEditor != nullptr)
        mEditor->clear();
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
    mArmed = true;
    // JUCE keeps a listener only once, so arming again without a close in between does not
    // register it twice.
    juce::Desktop::getInstance().addGlobalMouseListener(&mDesktopClicks);
    repaint();
    return false;
}

// Runs while the slider is armed and the editor still hidden. Digits, minus, point, Escape and
// plain Return go to the editor, so the first character typed is not lost. Any other key disarms
// the slider and is reported as unhandled.
bool TextSlider::keyPressed(const juce::KeyPress& key)
{
    if (!mArmed || mEditing || mEditor == nullptr)
        return false;
    const juce::ModifierKeys mods = key.getModifiers();
    const bool plainReturn = key.getKeyCode() == juce::KeyPress::returnKey && !mods.isShiftDown() &&
                             !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown();
    if (IsTypedCharacter(key.getTextCharacter()) || key.getKeyCode() == juce::KeyPress::escapeKey || plainReturn)
        return mEditor->keyPressed(key);
    SetEditing(false);
    return false;
}

void TextSlider::textEditorTextChanged(juce::TextEditor& editor)
{
    // Only the first change opens the editor; later ones find mEditing set and leave its bounds
    // and font alone.
    if (!mArmed || mEditing)
        return;
    // Exactly over the drawable's text box.
    const juce::Rectangle<int> box = TextBox();
    editor.setBounds(box);
    juce::Font font = GetEffectiveFont();
    // Caps the font to the box: a 20 pixel font in a 14 pixel box becomes 16.
    font.setHeight(std::min(font.getHeight(), static_cast<float>(box.getHeight() + 2)));
    editor.applyFontToAllText(font);
    SetEditing(true);
}

// Turns the typed number into a normalized value for the painted parameter. Returns false, with
// value untouched, when no list item fits.
bool TextSlider::TypedValue(float typed, float& value)
{
    UI::IParameterController* c = GetParameterController(GetPaintedParamId());
    if (c->IsDiscrete() == 0)
    {
        value = mMapping.ValueToNormalized(typed);
        return true;
    }
    const std::int32_t n = c->GetNbDiscreteValues();
    const auto toValue = [n](std::int64_t k) {
        // Step k of n lies at k / (n - 1), so step 2 of 5 gives 0.5. A single step would divide by
        // zero and gives 0 instead.
        return n - 1 == 0 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
    };
    if (!mItemsNumeric)
    {
        // Items that are not numbers are chosen by position, counted from 0: the fraction is cut
        // off and negatives become 0, so 2.7 picks item 2.
        value = toValue(std::max<std::int64_t>(0, static_cast<std::int64_t>(typed)));
        return true;
    }
    const std::vector<std::string> items = c->GetItemList();
    std::vector<float> numbers;
    numbers.reserve(items.size());
    for (const std::string& item : items)
        numbers.push_back(juce::String::fromUTF8(item.c_str()).getFloatValue());
    if (numbers.empty())
        return false;
    std::size_t k = 0;
    if (mItemOrder == 1 || mItemOrder == 2)
    {
        // Takes the first item at or beyond the typed number in list order, not the nearest. For
        // "1, 2, 4" typing 3 gives index 2, the 4; for "4, 2, 1" it gives index 1, the 2. The
        // search needs the strict order AnalyseItemList established. A number past the end picks
        // the last item.
        const auto found = mItemOrder == 1 ? std::lower_bound(numbers.begin(), numbers.end(), typed)
                                           : std::lower_bound(numbers.begin(), numbers.end(), typed,
                                                              [](float item, float x) { return item > x; });
        k = found == numbers.end() ? numbers.size() - 1 : static_cast<std::size_t>(found - numbers.begin());
    }
    else
    {
        // An unsorted list has no meaningful neighbour, so only an exact match counts.
        const auto found = std::find(numbers.begin(), numbers.end(), typed);
        if (found == numbers.end())
            return false;
        k = static_cast<std::size_t>(found - numbers.begin());
    }
    value = toValue(static_cast<std::int64_t>(k));
    return true;
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (!mEditing)
        return;
    try
    {
        float value = 0.0f;
        // Text that is no number, such as a lone minus, reads as 0. When TypedValue finds no match
        // the editor stays open for another try.
        if (!TypedValue(editor.getText().getFloatValue(), value))
            return;
        // The typed number is the parameter's value as the text shows it, reversed or not. Outside a press
        // the slider writes it as a gesture of its own (begin, set, end).
        SetCurrentValue(ToSliderSpace(value));
        SetEditing(false);
    }
    catch (const std::out_of_range&)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "typed value refused: std::out_of_range");
    }
    catch (const std::invalid_argument&)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, "typed value refused: std::invalid_argument");
    }
    catch (const std::exception& e)
    {
        // Nothing leaves the editor's callback: the typed value is dropped, the editor stays open.
        VLOG(LogChannel::kGui, CLog::kError, std::string("TextSlider: typed value not set: ") + e.what());
    }
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    SetEditing(false);
}

void TextSlider::textEditorFocusLost(juce::TextEditor&)
{
    SetEditing(false);
}

void TextSlider::ChooseCursor()
{
    setMouseCursor(isEnabled() ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
}

// Sets up everything that depends on the final size, colours and parameter. It can run again: the
// previous editor is unhooked and replaced.
void TextSlider::UpdateAfterChildrenLoading()
{
    // The drag release position and every design-pixel size scale by this height.
    mInitialHeight = getHeight();
    RegisterSlot<void(int)>(kDisplayMappingSlot, [this](int on) {
        mDisplayMapping = on > 0;
        UpdateViewFromModel(GetPaintedParamId());
    });
    ChooseCursor();
    if (mEditor != nullptr)
    {
        mEditor->removeListener(this);
        removeChildComponent(mEditor.get());
    }
    mEditor = std::make_unique<juce::TextEditor>(juce::String(), static_cast<juce::juce_wchar>(0));
    mEditor->addListener(this);
    // Added without being made visible; mEditor keeps the ownership, and SetEditing(false) then
    // puts the editor into its closed state.
    addChildComponent(mEditor.get(), -1);
    SetEditing(false);
    // At most six characters from the typed set; the true hands the filter over to the editor,
    // which deletes it.
    mEditor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(6, kTypedCharacters), true);
    const juce::Colour text = GetTextColour();
    // Alpha 0 makes the editor's background transparent.
    mEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00FFFFFFu));
    mEditor->setColour(juce::TextEditor::textColourId, text);
    mEditor->setColour(juce::TextEditor::highlightColourId, text);
    mEditor->setColour(juce::CaretComponent::caretColourId, text);
    mEditor->setColour(juce::TextEditor::outlineColourId, text);
    mEditor->setColour(juce::TextEditor::highlightedTextColourId, mBackgroundColour);
    mEditor->applyFontToAllText(GetEffectiveFont());
    AnalyseItemList();
    if (mValueMarker)
    {
        const int upper = (getHeight() + 1) / 2;
        // The text box gets the upper half as a share of the slider's nominal height: with 41
        // pixels, a parent height of 200 and a relative height of 0.2 that is 21 / 40 = 0.525.
        // Below one pixel the division is skipped and the pixel height is used as it is.
        const float reference = static_cast<float>(mParentHeight) * mRelHeight;
        mTextBox[3] = reference < 1.0f ? static_cast<float>(upper) : static_cast<float>(upper) / reference;
    }
}

void TextSlider::enablementChanged()
{
    ChooseCursor();
    SmartComponent::enablementChanged();
}

// This and the slider's other mouse overrides pass on only events that IsOwnEvent accepts.
void TextSlider::mouseMove(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseMove(event);
}

void TextSlider::mouseEnter(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseEnter(event);
}

void TextSlider::mouseExit(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseExit(event);
}

void TextSlider::mouseDown(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDown(event);
}

// A listener object of its own, so that clicks from the whole desktop do not run through the
// slider's mouseDown. It is registered only from arming until SetEditing(false) or destruction.
void TextSlider::DesktopClicks::mouseDown(const juce::MouseEvent& event)
{
    // A click anywhere else ends typing.
    if (event.eventComponent != &mOwner && event.eventComponent != mOwner.mEditor.get())
        mOwner.SetEditing(false);
}

void TextSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDrag(event);
}

void TextSlider::mouseUp(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseUp(event);
}

void TextSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsOwnEvent(event))
        ISlider::mouseDoubleClick(event);
}

void TextSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (IsOwnEvent(event))
        ISlider::mouseWheelMove(event, wheel);
}

// Unlike its neighbours this goes straight to juce::Component, past ISlider.
void TextSlider::mouseMagnify(const juce::MouseEvent& event, float scaleFactor)
{
    if (IsOwnEvent(event))
        juce::Component::mouseMagnify(event, scaleFactor);
}

} // namespace Velquin::JuceVelquinLib
