// The attributes common to every component: the reader of a GUI XML element and the registry
// "smartcomponent" through which they are read, written and copied by name afterwards.
#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/SysPaths.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DrawableImage.h"
#include "jucevelquinlib/src/DrawableLine.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <cmath>
#include <cstdlib>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

namespace {

namespace Utils = UIBuilderUtils;

// The unknown-drawable error in ReadGraphics reports this origin, so it names the public entry
// point rather than the private reader class that throws.
constexpr char kReaderOrigin[] = "Velquin::JuceVelquinLib::DeclarativeUI::SmartComponent::GetSmartComponentAttribute";
constexpr char kCopyOrigin[] = "Velquin::JuceVelquinLib::DeclarativeUI::SmartComponent::CopyDrawable";

// The registry hands its accessors a plain AttributesHolder. These two overloads turn it back into
// the component, so the lambdas below can reach SmartComponent members directly.
SmartComponent& Self(AttributesHolder& holder)
{
    return AttributeRegistry::Cast<SmartComponent>(holder);
}

const SmartComponent& Self(const AttributesHolder& holder)
{
    return AttributeRegistry::Cast<SmartComponent>(holder);
}

// Wraps a getter and setter written against SmartComponent into an accessor that works on any
// holder. Both functions are captured by value because the accessor lives on in the static
// registry, long after the arguments of this call are gone.
AttributeAccessor BoolAccessor(std::function<bool(const SmartComponent&)> get,
                               std::function<void(SmartComponent&, bool)> set, bool defaultValue)
{
    return MakeAccessor(
        AttributeKind::Bool, defaultValue, [get](const AttributesHolder& h) { return AttributeValue(get(Self(h))); },
        [set](AttributesHolder& h, const AttributeValue& v) { set(Self(h), v.ToBool()); });
}

// Splits at "," (empty pieces dropped).
std::vector<std::string> Pieces(const std::string& text)
{
    // Callers must check the number of pieces themselves. As empty pieces vanish, "1,,2,3" gives
    // three pieces, not four, and fails a check for four.
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",", false);
    return pieces;
}

} // namespace

// One element, its predefined style and the build context, read in the order the reader needs.
class SmartComponentAttributeReader
{
public:
    // The component must already have its name, since mName is copied here once and used in the
    // error messages. The style node is also looked up once, so that each later Find can pass both
    // the element and its style.
    SmartComponentAttributeReader(const XmlNode* node, SmartComponent& component, XmlBuildContext& context)
        : mNode(node), mComponent(component), mContext(context), mName(component.getName().toStdString())
    {
        mStyle = Utils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute), context.mPredefinedStyles,
                                     context.mStringConstants);
    }

    void Read();

private:
    // A null result means that the attribute is absent. Callers rely on this to leave a member at
    // its present value or to fall back on another attribute.
    XmlAttribute* Find(const char* name) const { return Utils::GetAttribute(name, mNode, mStyle); }
    // The result depends on the number constants at the moment of the call. PW, PXE, FILL and the
    // like must therefore be set before the expression that may use them is evaluated.
    double Expression(const XmlAttribute* attribute) const
    {
      return ArithmeticExpression::evaluate(AttributeText(attribute),
                                            mContext.mNumberConstants);
    }
    bool Bool(const XmlAttribute* attribute) const { return GetBoolAttribute(attribute, mNode->name()); }
    // Unlike Bool, this also receives the number constants, so the attribute may refer to one of
    // them.
    bool BoolOrConstant(const XmlAttribute* attribute, const char* name) const
    {
        return GetBoolAttributeWithConstants(attribute, name, mContext.mNumberConstants);
    }
    std::string Aliased(const XmlAttribute* attribute) const
    {
      return ApplyStringAliases(AttributeText(attribute),
                                mContext.mStringConstants);
    }
    juce::Colour Colour(const XmlAttribute* attribute) const
    {
        return AColour::GetColourFromAttribute(attribute, mContext);
    }
    // "<name>: " before a message, nothing for a nameless component.
    std::string Prefixed(const std::string& message) const { return mName + ": " + message; }
    // Never returns, so code after a call can count on the value being present. A nameless
    // component gets the bare message without the "name: " prefix.
    [[noreturn]] void Required(const char* attribute) const
    {
        const std::string message = std::string("Attribute (") + attribute + ") required not defined";
        VTHROW(mName.empty() ? message : Prefixed(message));
    }
    // Gives a reference for assignment. The map's operator[] creates a missing entry with 0.0, so
    // use find instead where a mere lookup must not add a constant.
    double& Constant(const char* name) { return mContext.mNumberConstants[name]; }

    void ReadPlacementConstants();
    void ReadBackgroundImage();
    void ReadGeometry();
    void ReadPlacementMode();
    void CheckBounds() const;
    void ReadExcludedRegion();
    void ReadColoursAndFlags();
    void ReadTextFitting();
    void ReadPopupPosition();
    void ReadGraphics();

    // The nodes, the component and the context are borrowed, not owned. They have to outlive the
    // reader, which is why it is only used as a temporary inside one call.
    const XmlNode* mNode;
    const XmlNode* mStyle = nullptr;
    SmartComponent& mComponent;
    XmlBuildContext& mContext;
    const std::string mName;
    // -1.0 marks a coordinate or size that nothing has supplied yet. ReadGeometry compares with
    // exactly this value to decide whether a missing x, y, w or h is an error.
    double mX = -1.0, mY = -1.0, mW = -1.0, mH = -1.0;
    // Stays at -1.0 when a background image is named but its size can't be read. The "scale"
    // keyword needs both values above zero.
    double mImageWidth = -1.0, mImageHeight = -1.0;
    // While a flag is set, mX or mY holds the centre of the component. The end of ReadGeometry
    // turns it into the left or top edge, once the size is known.
    bool mCentredX = false, mCentredY = false;
};

// Publishes the size of the parent and the edges of the previous sibling as constants for the
// expressions of this element. Without a parent nothing is written, and values already in the
// context stay as they are.
void SmartComponentAttributeReader::ReadPlacementConstants()
{
    const juce::Component* parent = mComponent.getParentComponent();
    if (!parent)
        return;
    Constant("PW") = parent->getWidth();
    Constant("PH") = parent->getHeight();
    // The parent may be any JUCE component, but only a SmartComponent keeps a list of owned
    // children. For another parent, or for the first child, only PW and PH are set.
    auto* smartParent = dynamic_cast<const SmartComponent*>(parent);
    if (!smartParent || smartParent->GetOwnedChildCount() == 0)
        return;
    // The child added last counts as the previous one, so offsets depend on the order in which
    // siblings are added. The const_cast is there because the parent was obtained through a
    // pointer to const.
    const SmartComponent* previous =
        const_cast<SmartComponent*>(smartParent)->GetChildByName(smartParent->GetLastAddedChildName(), false);
    if (!previous)
        VTHROW("Error when getting previous component of component " + mName);
    // A previous sibling at x=10 with width 100 gives PXB=10 and PXE=110. PYB and PYE do the same
    // for its top and bottom edges.
    Constant("PXB") = previous->getX();
    Constant("PXE") = previous->getX() + previous->getWidth();
    Constant("PYB") = previous->getY();
    Constant("PYE") = previous->getY() + previous->getHeight();
}

void SmartComponentAttributeReader::ReadBackgroundImage()
{
    const XmlAttribute* image = Find("bg-image");
    if (!image)
    {
        // Without an image, the current size of the component stands in for the image size. It
        // becomes the default for w and h, and "scale" takes its ratio from it if both sides are
        // above zero.
        mImageWidth = mComponent.getWidth();
        mImageHeight = mComponent.getHeight();
        return;
    }
    const std::string text = Aliased(image);
    if (!mComponent.AddImage(kBgImageKey, text, true))
      VTHROW("Can't find background image " + AttributeText(image) +
             " for component " + mName);
    // The same picture serves as the hover image at first. ReadColoursAndFlags replaces it later
    // if the element has its own "bg-image-hover", so that step must come after this one.
    mComponent.AddImage(kBgImageHoverKey, text, true);
    VelquinImageManager& manager = VelquinImageManager::Instance();
    // Vector images take their size from the bounds of the loaded drawable, while other images go
    // through ReadImageSize below.
    if (!text.empty() && GetExtension(text) == ".svg")
    {
        // A vector image the manager cannot give counts as unreadable, like a bitmap whose header fails.
        if (const juce::Drawable* drawable = manager.GetDrawable(mComponent.GetImageName(kBgImageKey)))
        {
            mImageWidth = drawable->getDrawableBounds().getWidth();
            mImageHeight = drawable->getDrawableBounds().getHeight();
        }
        return;
    }
    std::int32_t width = 0;
    std::int32_t height = 0;
    // On failure both sizes keep -1.0. The element must then give w and h itself, unless an offset
    // supplies them from the previous sibling.
    if (VelquinImageManager::ReadImageSize(manager.ResolveImagePath(mComponent.GetImageName(kBgImageKey)), width,
                                           height))
    {
        mImageWidth = width;
        mImageHeight = height;
    }
}

// Settles position and size in a fixed order: defaults from the image or previous sibling, then
// centres, then explicit x and y, then w and h. Each later source overrides the earlier one, and
// each expression may use constants that depend on the steps before it.
void SmartComponentAttributeReader::ReadGeometry()
{
    const XmlAttribute* offsetX = Find("offset-x");
    const XmlAttribute* offsetY = Find("offset-y");
    if (!offsetX && !offsetY)
    {
        // With no offsets, the size defaults to that of the image. The position has no default
        // here, so x and y or their centre forms must be given.
        mW = mImageWidth;
        mH = mImageHeight;
    }
    else
    {
        const auto& numbers = mContext.mNumberConstants;
        // Uses find so that a constant that isn't there reads as zero without being added to the
        // context. An offset on a first child is then simply measured from zero.
        auto constant = [&numbers](const char* name) {
            const auto found = numbers.find(name);
            return found == numbers.end() ? 0.0 : found->second;
        };
        // A single offset is enough: the other axis lines up with the previous sibling, whose size
        // is taken over too. With a sibling at x=10, y=20, 100 wide, offset-x="5" alone gives
        // mX=115, mY=20 and mW=100.
        mX = offsetX ? Expression(offsetX) + constant("PXE") : constant("PXB");
        mY = offsetY ? Expression(offsetY) + constant("PYE") : constant("PYB");
        mW = constant("PXE") - constant("PXB");
        mH = constant("PYE") - constant("PYB");
    }

    const XmlAttribute* x = Find("x");
    const XmlAttribute* y = Find("y");
    // A centre is only considered when neither an offset nor a plain coordinate exists for that
    // axis. This keeps the flag from being set on a value that is already a left or top edge.
    if (!offsetX && !x)
        if (const XmlAttribute* centre = Find("center-x"))
        {
            mX = Expression(centre);
            mCentredX = true;
        }
    if (!offsetY && !y)
        if (const XmlAttribute* centre = Find("center-y"))
        {
            mY = Expression(centre);
            mCentredY = true;
        }
    if (mX == -1.0 && !x)
        Required("x");
    if (mY == -1.0 && !y)
        Required("y");
    // An explicit coordinate wins over the value derived from an offset.
    if (x)
        mX = Expression(x);
    if (y)
        mY = Expression(y);

    const double parentWidth = mContext.mNumberConstants["PW"];
    const double parentHeight = mContext.mNumberConstants["PH"];
    // FILL is the space left for the width, so it must be set after mX is final and before w is
    // evaluated. In a parent 200 wide, x=60 leaves 140. A centre at 60 leaves 2*min(140, 60)=120,
    // the widest size that stays inside on both sides.
    Constant("FILL") = mCentredX ? 2.0 * std::min(parentWidth - mX, mX) : parentWidth - mX;
    const XmlAttribute* w = Find("w");
    if (mW == -1.0 && !w)
        Required("w");
    bool scaledWidth = false;
    if (w)
    {
      // The width can't be worked out yet, because it depends on a height that is only read
      // further down. Until then mW keeps its default.
      if (AttributeText(w) == "scale")
        scaledWidth = true;
      else
        mW = Expression(w);
    }

    // The same constant now takes its vertical meaning for h. Moving this line above the
    // evaluation of w would give w the wrong space.
    Constant("FILL") = mCentredY ? 2.0 * std::min(parentHeight - mY, mY) : parentHeight - mY;
    const XmlAttribute* h = Find("h");
    if (mH == -1.0 && !h)
        Required("h");
    const std::string scaleWithoutImage =
        Prefixed("'scale' is available only when using an image to deduce the size.");
    if (h)
    {
      if (AttributeText(h) == "scale") {
        // Written as a negated "greater than" so that the unset mark -1.0, zero and NaN are all
        // rejected before the division.
        if (!(mImageWidth > 0.0 && mImageHeight > 0.0))
          VTHROW(scaleWithoutImage);
        if (scaledWidth)
          VTHROW(Prefixed("can't use 'scale' for both w and h."));
        // Keeps the proportions of the image: 200 by 100 with w=50 gives a height of
        // 100*50/200=25.
        mH = mImageHeight * mW / mImageWidth;
      } else
        mH = Expression(h);
    }
    // Checked before a scaled width is derived from it. The negated test also refuses NaN, which
    // "mH <= 0.0" would let through.
    if (!(mH > 0.0))
        VTHROW("Height is negative or null for component " + mName + " (h=" + FormatNumber(mH) + ")");
    if (scaledWidth)
    {
        if (!(mImageWidth > 0.0 && mImageHeight > 0.0))
            VTHROW(scaleWithoutImage);
        // The counterpart of the scaled height: an image of 200 by 100 with h=50 gives a width of
        // 200*50/100=100.
        mW = mImageWidth * mH / mImageHeight;
    }
    if (!(mW > 0.0))
        VTHROW("Width is negative or null for component " + mName + " (w=" + FormatNumber(mW) + ")");
    // Only now is the size final, so the centre can become an edge. A centre at 100 with a width
    // of 50 ends up as x=75.
    if (mCentredX)
        mX -= mW / 2.0;
    if (mCentredY)
        mY -= mH / 2.0;
}

// Three attributes select one mode. "using-scale" and "using-desktop-scale" exclude each other,
// and either of them, when true, takes precedence over "is-resizing". If none is present, the mode
// the component already has is kept.
void SmartComponentAttributeReader::ReadPlacementMode()
{
    const XmlAttribute* resizing = Find("is-resizing");
    const XmlAttribute* scale = Find("using-scale");
    const XmlAttribute* desktopScale = Find("using-desktop-scale");
    if (!resizing && !scale && !desktopScale)
        return;
    const bool usingScale = scale && Bool(scale);
    const bool usingDesktopScale = desktopScale && Bool(desktopScale);
    if (usingScale && usingDesktopScale)
        VTHROW(Prefixed("Can't use both 'using-scale' and 'using-desktop-scale'"));
    if (usingScale)
        mComponent.mPlacementMode = SmartComponent::kScaled;
    else if (usingDesktopScale)
        mComponent.mPlacementMode = SmartComponent::kDesktopScaled;
    else
        mComponent.mPlacementMode = Bool(resizing) ? SmartComponent::kProportional : SmartComponent::kFixed;
}

// Works on the unrounded values, before they are converted to integers. It runs only if the
// context asks for it, the component hasn't opted out and there is a parent to measure against.
// Touching the parent's edge exactly is allowed.
void SmartComponentAttributeReader::CheckBounds() const
{
    const juce::Component* parent = mComponent.getParentComponent();
    if (!mContext.mCheckPositions || !mComponent.mCheckBounds || !parent)
        return;
    if (mX < 0.0)
        VTHROW("Position X is negative for component " + mName + " (x=" + FormatNumber(mX) + ")");
    if (mY < 0.0)
        VTHROW("Position Y is negative for component " + mName + " (y=" + FormatNumber(mY) + ")");
    if (mX + mW > parent->getWidth())
        VTHROW("Horizontal Bounds Failure: " + mName + " (x:" + FormatNumber(mX) + ",w:" + FormatNumber(mW) +
               ",right:" + FormatNumber(mX + mW) + ")" + " Parent : " + parent->getName().toStdString() +
               " (w:" + std::to_string(parent->getWidth()) + ")\n");
    if (mY + mH > parent->getHeight())
        VTHROW("Vertical Bounds Failure: " + mName + " (y:" + FormatNumber(mY) + ",h:" + FormatNumber(mH) + ",bot:" +
               FormatNumber(mY + mH) + ")" + " Parent : " + parent->getName().toStdString() +
               " (h:" + std::to_string(parent->getHeight()) + ")\n");
}

// Stores the region as fractions of the component size rather than pixels. The divisions rely on
// ReadGeometry having refused sizes that aren't above zero.
void SmartComponentAttributeReader::ReadExcludedRegion()
{
    const XmlAttribute* region = Find("excluded-region");
    if (!region)
        return;
    const std::vector<std::string> parts = Pieces(Aliased(region));
    if (parts.size() != 4)
        VTHROW("Excluded region must explicit x, y, w & h coordinates for component " + mName);
    const float w = static_cast<float>(mW);
    const float h = static_cast<float>(mH);
    const float width = static_cast<float>(ParseLeadingDouble(parts[2]));
    const float height = static_cast<float>(ParseLeadingDouble(parts[3]));
    // "c" centres the region on that axis, which is why width and height are parsed first. In a
    // component of 200 by 100, "c,10,50,20" gives x=75, stored as 0.375, 0.1, 0.25 and 0.2.
    const float x = parts[0] == "c" ? (w - width) * 0.5f : static_cast<float>(ParseLeadingDouble(parts[0]));
    const float y = parts[1] == "c" ? (h - height) * 0.5f : static_cast<float>(ParseLeadingDouble(parts[1]));
    mComponent.mExcludedRegion = {x / w, y / h, width / w, height / h};
}

void SmartComponentAttributeReader::ReadColoursAndFlags()
{
    SmartComponent& c = mComponent;
    // The member holds the opposite of the attribute. The registry entry of the same name inverts
    // in both directions as well, so the two must be changed together.
    if (const XmlAttribute* a = Find("alpha-hit-test"))
        c.mAlphaHitTest = !Bool(a);
    if (const XmlAttribute* a = Find("alpha-hit-test-threshold"))
      c.mAlphaHitTestThreshold =
          static_cast<float>(ParseLeadingDouble(AttributeText(a)));
    // Acts only when the attribute is present and false. "allow-click-on-children" is consulted
    // only in that case and counts as false when absent.
    if (const XmlAttribute* a = Find("intercept-mouse"); a && !Bool(a))
    {
        const XmlAttribute* children = Find("allow-click-on-children");
        c.setInterceptsMouseClicks(false, children && Bool(children));
    }
    if (const XmlAttribute* a = Find("bg-image-hover"))
        if (!c.AddImage(kBgImageHoverKey, Aliased(a), true))
          VTHROW("Can't find background image hover " + AttributeText(a) +
                 " for component " + mName);
    const XmlAttribute* corners = Find("bg-image-corners");
    // Unlike most flags here, this one is reset to false when the attribute is missing.
    c.mBackgroundImageCorners = corners && BoolOrConstant(corners, "bg-image-corners");
    if (const XmlAttribute* a = Find("fg-color"))
        c.mForegroundColour = Colour(a);
    if (const XmlAttribute* a = Find("hover-color"))
      c.SetHoverColour(AColour::ResolveColour(mContext, AttributeText(a)));
    if (const XmlAttribute* a = Find("bg-gradient"))
        c.mBackgroundGradient = Bool(a);
    if (const XmlAttribute* a = Find("fg-gradient"))
        c.mForegroundGradient = Bool(a);
    // Both names are recorded whether or not the element has them.
    if (mContext.mRecordUsedNames)
    {
        mContext.mUsedNames.insert("bg-gradient");
        mContext.mUsedNames.insert("fg-gradient");
    }
    if (const XmlAttribute* a = Find("text-color"))
        c.SetForegroundColour(Colour(a));
    if (const XmlAttribute* a = Find("disable-color"))
      c.mDisableColour = AColour::ResolveColour(mContext, AttributeText(a));
    if (const XmlAttribute* a = Find("bg-disable-color"))
        c.mDisabledBackgroundColour = Colour(a);
    // Sets the state in both directions: a false value enables the component explicitly.
    if (const XmlAttribute* a = Find("disable"))
        c.setEnabled(!GetBoolAttributeWithDefines(a, mNode->name(), mContext.mNumberConstants, mContext.mStringConstants));
    if (const XmlAttribute* a = Find("text-disable-color"))
        c.mDisabledTextColour = Colour(a);
    if (const XmlAttribute* a = Find("url"))
        c.SetURL(Aliased(a));
    c.ApplyRotation(Utils::GetOptionalFloatAttribute("rotate", mNode, mStyle, 0.0f, mContext, 3.4028235e38f));
    if (const XmlAttribute* a = Find("tooltip"))
        c.SetTooltipText(Aliased(a));
    // The value is an expression, and only a result above zero hides the component. Zero or a
    // negative number leaves it as it is.
    if (const XmlAttribute* a = Find("hide"); a && Expression(a) > 0.0)
        c.Hide(std::string());
    // Comes after "disable" and "hide" so that the hosted rules have the last word. They can only
    // hide or disable, never undo what the general attributes did.
    if (mContext.mHosted)
    {
        if (const XmlAttribute* a = Find("hide-if-hosted"); a && Bool(a))
            c.Hide(std::string());
        if (const XmlAttribute* a = Find("disable-if-hosted"); a && Bool(a))
            c.setEnabled(false);
    }
    if (const XmlAttribute* a = Find("dropshadow"); a && Bool(a))
        c.SetDropShadow(true);
    if (const XmlAttribute* a = Find("ellipsize"))
        c.mEllipsize = Bool(a);
}

// Needs mEllipsize from ReadColoursAndFlags and the bounds set in Read, so it has to run after
// both. Only one direction can follow the text.
void SmartComponentAttributeReader::ReadTextFitting()
{
    const XmlAttribute* heightAttribute = Find("fit-height-to-text");
    const XmlAttribute* widthAttribute = Find("fit-width-to-text");
    const bool height = heightAttribute && BoolOrConstant(heightAttribute, "fit-height-to-text");
    const bool width = widthAttribute && BoolOrConstant(widthAttribute, "fit-width-to-text");
    SmartComponent& c = mComponent;
    if (height && width)
        VTHROW(Prefixed("fit-height-to-text and fit-width-to-text are incompatible"));
    if (height)
    {
        if (c.mEllipsize)
            VTHROW(Prefixed("fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\""));
        c.SetFitHeightToText(true);
        // A single-line component just gets the flag, while a multi-line one is also fitted at
        // once.
        if (c.mMultiLine)
            c.FitHeightToText();
    }
    else if (width)
    {
        if (c.mMultiLine)
            VTHROW(Prefixed("fit-width-to-text and text-multiline are incompatible"));
        c.SetFitWidthToText(true);
        c.FitWidthToText();
    }
}

// An absent attribute and one that resolves to empty text are treated alike: the popup position
// stays unchanged. Otherwise exactly two whole numbers are required.
void SmartComponentAttributeReader::ReadPopupPosition()
{
    const XmlAttribute* position = Find("popup-position");
    if (!position)
        return;
    const std::string text = Aliased(position);
    if (text.empty())
        return;
    const std::vector<std::string> parts = Pieces(text);
    if (parts.size() != 2)
        VTHROW("Poupup position must be defined as a string \"x,y\" for component " + mName);
    if (!SmartComponent::IsInteger(parts[0]) || !SmartComponent::IsInteger(parts[1]))
        VTHROW("x and y position for popup must be integers for component " + mName);
    // IsInteger has checked the form but not the range. A number too large for int makes std::stoi
    // throw std::out_of_range instead of being cut off.
    mComponent.mPopupX = std::stoi(parts[0]);
    mComponent.mPopupY = std::stoi(parts[1]);
}

void SmartComponentAttributeReader::ReadGraphics()
{
    const XmlNode* graphics = mNode->first_node("graphics");
    if (!graphics)
        return;
    SmartComponent& c = mComponent;
    // From here on, expressions belong to the drawables inside this component, so PW and PH switch
    // from the parent's size to its own. All other placement constants are erased, because they
    // describe siblings and free space in the parent's coordinates.
    Constant("PW") = mW;
    Constant("PH") = mH;
    for (const char* name : {"PXB", "PXE", "PYB", "PYE", "FILL"})
        mContext.mNumberConstants.erase(name);
    for (const XmlNode* child = graphics->first_node(); child; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too and are skipped.
        if (child->type() != rapidxml::node_element)
            continue;
        const XmlAttribute* titleAttribute = child->first_attribute("title");
        if (!titleAttribute)
            VTHROW("Attribute (title) required not defined");
        const std::string title = Aliased(titleAttribute);
        const std::string tag(child->name(), child->name_size());
        // Owns the new drawable until it is complete. If reading its attributes throws, the object
        // is freed, and only a finished one is released to the component.
        std::unique_ptr<IDrawable> drawable;
        if (tag == "drawable")
        {
            auto plain = std::make_unique<ADrawable>(title);
            plain->SetParentSize(c.getWidth(), c.getHeight());
            ADrawable::GetDrawableAttribute(child, *plain, mContext, false);
            drawable = std::move(plain);
        }
        else if (tag == "line")
        {
            auto line = std::make_unique<DrawableLine>(title);
            line->SetParentSize(c.getWidth(), c.getHeight());
            DrawableLine::GetDrawableLineAttribute(child, *line, mContext);
            drawable = std::move(line);
        }
        else if (tag == "drawable-image")
        {
            auto image = std::make_unique<DrawableImage>(title);
            image->SetParentSize(c.getWidth(), c.getHeight());
            DrawableImage::GetDrawableImageAttribute(child, *image, mContext);
            drawable = std::move(image);
        }
        else
            throw CException("Unknown drawable type : " + tag + " for drawable " + title, kReaderOrigin, __LINE__);
        c.AddDrawable(drawable.release());
    }
}

// The order matters: constants and image size feed the geometry, and the geometry feeds the
// checks, the bounds and everything measured against them. The graphics come last because
// ReadGraphics overwrites or erases the placement constants that the earlier steps use.
void SmartComponentAttributeReader::Read()
{
    SmartComponent& c = mComponent;
    ReadPlacementConstants();
    ReadBackgroundImage();
    ReadGeometry();
    // Must be read before CheckBounds, which looks at this flag.
    if (const XmlAttribute* a = Find("check-bounds"))
        c.mCheckBounds = Bool(a);
    if (const XmlAttribute* a = Find("should-save-bounds"))
        c.SetUserFlag(Bool(a));
    ReadPlacementMode();
    if (const XmlAttribute* a = Find("save-buffer-to-image"))
        c.setBufferedToImage(Bool(a));
    if (const XmlAttribute* a = Find("is-opaque"))
        c.setOpaque(Bool(a));
    CheckBounds();
    // The computed doubles become integers only here, after the checks. The result is kept in
    // mXmlBounds as well as applied, so the bounds from the XML remain available when the
    // component is moved later.
    c.mXmlBounds = {Utils::CheckedInt32(mX, "x", mName.empty() ? "" : mName + ": "),
                    Utils::CheckedInt32(mY, "y", mName.empty() ? "" : mName + ": "),
                    Utils::CheckedInt32(mW, "w", mName.empty() ? "" : mName + ": "),
                    Utils::CheckedInt32(mH, "h", mName.empty() ? "" : mName + ": ")};
    c.setBounds(c.mXmlBounds[0], c.mXmlBounds[1], c.mXmlBounds[2], c.mXmlBounds[3]);
    ReadExcludedRegion();
    ReadColoursAndFlags();
    // The component is itself an ADrawable. That part gets the component's own size as its parent
    // size, so this has to follow setBounds and precede the reading of the drawable attributes.
    c.ADrawable::SetParentSize(c.getWidth(), c.getHeight());
    ADrawable::GetDrawableAttribute(mNode, c, mContext, true);
    ReadTextFitting();
    ReadPopupPosition();
    ReadGraphics();
}

// Neither node nor component may be null, as both are dereferenced without a test. All the work
// happens in a temporary reader, so no state but that in the component and the context survives
// the call.
void SmartComponent::GetSmartComponentAttribute(const XmlNode* node, SmartComponent* component,
                                                XmlBuildContext& context)
{
    SmartComponentAttributeReader(node, *component, context).Read();
}

bool SmartComponent::IsInteger(const std::string& text)
{
    // Refuses leading white space, which strtol would skip. A lone sign passes this test but fails
    // the last one, since strtol then converts nothing.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+'))
        return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    // The whole text must be consumed: "+7" is accepted, "12px" is not.
    return end != text.c_str() && *end == '\0';
}

// The caller owns the returned copy. A new drawable type needs its own branch here, or copying it
// ends in the exception or in a copy of its base class.
IDrawable* SmartComponent::CopyDrawable(const IDrawable* drawable)
{
    if (!drawable)
        return nullptr;
    // dynamic_cast also succeeds for derived classes. A type derived from ADrawable must therefore
    // be tested before ADrawable itself, or its copy would lose the derived part.
    if (const auto* image = dynamic_cast<const DrawableImage*>(drawable))
        return new DrawableImage(*image);
    if (const auto* plain = dynamic_cast<const ADrawable*>(drawable))
        return new ADrawable(*plain);
    if (const auto* line = dynamic_cast<const DrawableLine*>(drawable))
        return new DrawableLine(*line);
    throw CException("Can't copy drawable " + drawable->GetTitle() + ": Unknown drawable type.", kCopyOrigin,
                     __LINE__);
}

// ---- Registry ----

const AttributeRegistry& SmartComponent::GetAttributeRegistry() const
{
    return GetSmartComponentRegistry();
}

const AttributeRegistry& SmartComponent::GetSmartComponentRegistry()
{
    // Built on first use and shared by all components. The accessors must therefore keep no state
    // of a single component and work only on the holder they are given.
    static const AttributeRegistry registry = BuildRegistry();
    return registry;
}

AttributeRegistry& AttributeRegistry::AddImageAttribute(const std::string& name)
{
    // The name is captured by value, because the lambdas outlive the argument. It serves as the
    // image key, so one function covers both the normal and the hover image.
    return Set(name, MakeAccessor(
                                  AttributeKind::String, std::string(),
                                  [name](const AttributesHolder& h) { return AttributeValue(Self(h).GetImageName(name)); },
                                  [name](AttributesHolder& h, const AttributeValue& v) {
                                      Self(h).AddImage(name, v.ToString(), true);
                                  },
                                  AttributeAccessor::kImage));
}

AttributeRegistry SmartComponent::BuildRegistry()
{
    using S = SmartComponent;
    // The registry of ADrawable is passed in as the base, and the entries below add what is
    // specific to components.
    AttributeRegistry r("smartcomponent", ADrawable::GetDrawableRegistry());
    // A change must reach both the drawable title and the JUCE component name, or lookups and
    // messages using one of them would disagree. It is marked as not copied, so copying attributes
    // leaves the target its own title.
    r.Set("title", MakeAccessor(
                       AttributeKind::String, std::string(),
                       [](const AttributesHolder& h) { return AttributeValue::Reference(Self(h).GetTitle()); },
                       [](AttributesHolder& h, const AttributeValue& v) {
                           S& self = Self(h);
                           self.SetTitle(v.ToString());
                           self.setName(v.ToString());
                       },
                       AttributeAccessor::kNotCopied));
    auto integer = [](std::function<int(const S&)> get, std::function<void(S&, int)> set) {
        return MakeAccessor(
            AttributeKind::Int, std::int32_t{0}, [get](const AttributesHolder& h) { return AttributeValue(get(Self(h))); },
            [set](AttributesHolder& h, const AttributeValue& v) { set(Self(h), v.ToInt()); });
    };
    // Position changes go through setBounds with the other three values read back, so only one
    // coordinate moves. These setters take plain integers and don't repeat the reader's checks
    // against the parent.
    r.Set("x", integer([](const S& s) { return s.getX(); },
                       [](S& s, int v) { s.setBounds(v, s.getY(), s.getWidth(), s.getHeight()); }));
    r.Set("y", integer([](const S& s) { return s.getY(); },
                       [](S& s, int v) { s.setBounds(s.getX(), v, s.getWidth(), s.getHeight()); }));
    r.Set("w", integer([](const S& s) { return s.getWidth(); }, [](S& s, int v) { s.SetWidth(v); }));
    r.Set("h", integer([](const S& s) { return s.getHeight(); }, [](S& s, int v) { s.SetHeight(v); }));
    r.AddImageAttribute(kBgImageKey);
    r.AddImageAttribute(kBgImageHoverKey);
    r.AddBoolMember("bg-image-corners", &S::mBackgroundImageCorners, false);
    r.AddColourMember("fg-color", &S::mForegroundColour);
    r.Set("hover-color", MakeAccessor(
                             AttributeKind::Colour, juce::Colour(0x00FFFFFFu),
                             [](const AttributesHolder& h) { return AttributeValue(Self(h).GetBackgroundColour()); },
                             [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetHoverColour(v.ToColour()); }));
    r.Set("disable", BoolAccessor([](const S& s) { return !s.isEnabled(); }, [](S& s, bool v) { s.setEnabled(!v); },
                                  false));
    r.AddColourMemberWithDefault("disable-color", &S::mDisableColour, juce::Colour(0xD4555555u));
    r.AddColourMember("bg-disable-color", &S::mDisabledBackgroundColour);
    r.AddColourMember("text-disable-color", &S::mDisabledTextColour);
    r.AddBoolMember("bg-gradient", &S::mBackgroundGradient, false);
    r.AddBoolMember("fg-gradient", &S::mForegroundGradient, false);
    r.Set("url", MakeAccessor(
                     AttributeKind::String, std::string(),
                     [](const AttributesHolder& h) { return AttributeValue::Reference(Self(h).mURL); },
                     [](AttributesHolder& h, const AttributeValue& v) { Self(h).SetURL(v.ToString()); }));
    r.AddStringMember("tooltip", &S::mTooltipText);
    r.AddBoolMember("check-bounds", &S::mCheckBounds, true);
    r.Set("should-save-bounds",
          BoolAccessor([](const S& s) { return s.GetUserFlag(); }, [](S& s, bool v) { s.SetUserFlag(v); }, true));
    // Inverted both ways, as in the reader. The default of true thus corresponds to a stored
    // mAlphaHitTest of false.
    r.Set("alpha-hit-test", BoolAccessor([](const S& s) { return !s.mAlphaHitTest; },
                                         [](S& s, bool v) { s.mAlphaHitTest = !v; }, true));
    r.AddFloatMember("alpha-hit-test-threshold", &S::mAlphaHitTestThreshold, 64.0f / 255.0f);
    // JUCE sets both mouse flags in one call. The setter reads the current pair first, so that
    // changing this flag doesn't reset the one for the children.
    r.Set("intercept-mouse", BoolAccessor(
                                 [](const S& s) {
                                     bool self = false, children = false;
                                     s.getInterceptsMouseClicks(self, children);
                                     return self;
                                 },
                                 [](S& s, bool v) {
                                     bool self = false, children = false;
                                     s.getInterceptsMouseClicks(self, children);
                                     s.setInterceptsMouseClicks(v, children);
                                 },
                                 true));
    // The mirror image of the previous entry: the component's own flag is read back and passed on
    // unchanged.
    r.Set("allow-click-on-children", BoolAccessor(
                                         [](const S& s) {
                                             bool self = false, children = false;
                                             s.getInterceptsMouseClicks(self, children);
                                             return children;
                                         },
                                         [](S& s, bool v) {
                                             bool self = false, children = false;
                                             s.getInterceptsMouseClicks(self, children);
                                             s.setInterceptsMouseClicks(self, v);
                                         },
                                         false));
    r.Set("hide", MakeAccessor(
                      AttributeKind::Bool, false,
                      [](const AttributesHolder& h) { return AttributeValue(!Self(h).isVisible()); },
                      [](AttributesHolder& h, const AttributeValue& v) { Self(h).CloseOrOpen(v.ToInt()); }));
    r.Set("dropshadow",
          BoolAccessor([](const S& s) { return s.HasDropShadow(); }, [](S& s, bool v) { s.SetDropShadow(v); }, false));
    r.AddBoolMember("ellipsize", &S::mEllipsize, false);
    // This entry and the next two share the single member mPlacementMode. Writing false here
    // selects kFixed, even if a scaled mode was active before.
    r.Set("is-resizing", BoolAccessor([](const S& s) { return s.IsResizing(); },
                                      [](S& s, bool v) { s.mPlacementMode = v ? kProportional : kFixed; }, true));
    // False is ignored, so that it can't wipe out a mode chosen through another entry. Writing
    // is-resizing=true and then using-scale=false leaves kProportional in place.
    r.Set("using-scale", BoolAccessor([](const S& s) { return s.IsUsingScale(); },
                                      [](S& s, bool v) {
                                          if (v)
                                              s.mPlacementMode = kScaled;
                                      },
                                      false));
    r.Set("using-desktop-scale", BoolAccessor([](const S& s) { return s.IsUsingDesktopScale(); },
                                              [](S& s, bool v) {
                                                  if (v)
                                                      s.mPlacementMode = kDesktopScaled;
                                              },
                                              false));
    // No flag of its own is kept. JUCE holds a cached image object while buffering is on, so its
    // presence answers the question.
    r.Set("save-buffer-to-image", BoolAccessor([](const S& s) { return s.getCachedComponentImage() != nullptr; },
                                               [](S& s, bool v) { s.setBufferedToImage(v); }, false));
    r.Set("is-opaque", BoolAccessor([](const S& s) { return s.isOpaque(); }, [](S& s, bool v) { s.setOpaque(v); },
                                    false));
    // The tests for incompatible settings are in ReadTextFitting, not in these two setters. Code
    // that writes by name has to avoid such combinations itself.
    r.Set("fit-height-to-text", BoolAccessor([](const S& s) { return s.mFitHeightToText; },
                                             [](S& s, bool v) { s.SetFitHeightToText(v); }, false));
    r.Set("fit-width-to-text", BoolAccessor([](const S& s) { return s.mFitWidthToText; },
                                            [](S& s, bool v) { s.SetFitWidthToText(v); }, false));
    return r;
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
