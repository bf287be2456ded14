#pragma once
// The base of every widget of the editor: a JUCE component that carries its drawing attributes (an
// ADrawable), named signals and slots, listeners, owned named children placed relative to it, named
// images, and a link to the editor's OpenGL render context.
// Mouse events first emit the component's built-in signals, then reach its listeners in the order of the
// listener set (by address). Built-in signals and slots exist only once a connection asked for them.
// Thread: message, except RenderOpenGL, PrepareOpenGL, OpenGLContextCreated/Closing and
// TakePendingSnapshots, which the view's OpenGL renderer calls on its rendering thread (with the message
// thread locked for the snapshot pass). No lock of its own.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class OpenGLRenderContext;
class XmlBuildContext;

inline constexpr char kBgImageKey[] = "bg-image";
inline constexpr char kBgImageHoverKey[] = "bg-image-hover";
inline constexpr char kImageKey[] = "image";

// The built-in signals, in the order of their table.
enum class BuiltInSignal : int
{
    ComponentChanged,
    MouseDown,
    MouseDownVoid,
    MouseUpVoid,
    MouseDoubleClickVoid,
    MouseHover,
    IsVisible,
    IsNotVisible,
    SwitchToVisible,
    SwitchToNotVisible,
    HeightChanged,
    WidthChanged,
    ComponentDraggedY,
    TextChanged,
    TextChangedVoid,
    VisibilityChanged,
    NewTooltipMessage,
    Count
};

class SmartComponent : public juce::Component,
                       public ADrawable,
                       public Slots,
                       public Signals,
                       public ISignalSlotSupplierHost
{
public:
    enum PlacementMode : std::int32_t
    {
        kFixed = 0,
        kProportional = 1,
        kScaled = 2,
        kDesktopScaled = 3,
    };

    static constexpr std::int32_t kUnsetPopupPosition = 0x7FFFFFFF;

    explicit SmartComponent(const std::string& name);
    ~SmartComponent() override;

    // ---- Listeners (ordered by address, each at most once; not owned) ----
    void AddListener(ISmartComponentListener* listener);
    void RemoveListener(ISmartComponentListener* listener);
    const std::set<ISmartComponentListener*>& GetListeners() const { return mListeners; }
    void SetSignalSlotListener(IRegisterSignalSlotListener* listener) override { mSignalSlotListener = listener; }

    // ---- Owned children ----
    // Takes ownership; does not add the child to JUCE's child list.
    void AddOwnedChild(SmartComponent* child);
    // The first owned child of that name; a recursive search looks at all direct children first.
    SmartComponent* GetChildByName(const std::string& name, bool recursive, int nestedCount = 0);
    // Removes the first entry of that name and hands its child back undeleted.
    SmartComponent* ReleaseOwnedChild(const std::string& name);
    void RemoveOwnedChild(SmartComponent* child);
    void DeleteOwnedChildren();
    std::size_t GetOwnedChildCount() const { return mOwnedChildren.size(); }
    SmartComponent* GetOwnedChild(std::size_t index) const { return mOwnedChildren[index].component.get(); }
    const std::string& GetLastAddedChildName() const { return mLastAddedChildName; }

    // Owns the drawable; painted after the component's own drawing, in order.
    void AddDrawable(IDrawable* drawable);
    std::size_t GetExtraDrawableCount() const { return mExtraDrawables.size(); }
    IDrawable* GetExtraDrawable(std::size_t index) const { return mExtraDrawables[index].get(); }
    // Hands the drawables over; the component paints none of them any more.
    std::vector<std::unique_ptr<IDrawable>> TakeExtraDrawables() { return std::exchange(mExtraDrawables, {}); }

    // ---- Relative placement ----
    void SetChildRelativeBounds(SmartComponent* child, int x, int y, int width, int height);
    void UpdateRelativeBoundsInParent();
    bool IsResizing() const { return mPlacementMode != kFixed; }
    bool IsUsingScale() const { return mPlacementMode == kScaled; }
    bool IsUsingDesktopScale() const { return mPlacementMode == kDesktopScaled; }
    std::int32_t GetPlacementMode() const { return mPlacementMode; }
    void SetPlacementMode(std::int32_t mode) { mPlacementMode = mode; }

    // ---- Builder hooks ----
    virtual void RenderOpenGL(int offsetX, int offsetY);
    virtual void UpdateAfterChildrenLoading() {}
    virtual void InitAfterAllGUILoaded(juce::Component* root) {}
    virtual void InitAsynchronouslyAtTheEnd() {}

    // ---- Painting (software) ----
    void Draw(juce::Graphics& g) override;
    virtual void PaintDisabledBackground(juce::Graphics& g);
    virtual void PaintOverlay(juce::Graphics& g);

    // ---- OpenGL ----
    virtual void PrepareOpenGL() {}
    virtual void OpenGLContextCreated();
    virtual void OpenGLContextClosing();
    virtual bool IsOpenGLRendered() const { return mOpenGLRendered; }
    virtual void AttachOpenGLContext();
    virtual void RegisterOpenGLRendering();
    virtual void UpdateDrawablesSize();
    virtual void UpdateChildrenBounds();
    virtual void UpdateDisplayScale();

    // ---- Skins ----
    virtual void SetSkin(const std::string& skin);
    virtual void OnSkinChanged();

    // ---- Geometry ----
    virtual void SetSize(int width, int height);
    virtual void SetHeight(int height);
    virtual void SetWidth(int width);
    virtual int GetDistanceToDisplayBottom();
    virtual float GetScale() const;
    virtual juce::Rectangle<int> GetScaledBounds() const;

    virtual void UpdateOnColorChanged() {}
    // Show of a popup also lifts it in front of every control of the view (see SetPopup).
    virtual void Show(const std::string& text);
    virtual void Hide(const std::string& text);
    virtual void OpenOrClose(int value);
    virtual void CloseOrOpen(int value);
    virtual juce::Colour GetBackgroundColour() const { return mHoverColour; }
    virtual void SetURL(const std::string& url);
    virtual bool GetUserFlag() const { return mShouldSaveBounds; }
    virtual void SetUserFlag(bool flag) { mShouldSaveBounds = flag; }
    virtual void OnShowingChanged(bool showing);
    virtual void SetAlphaRecursive(float alpha, bool recursive);
    virtual bool IsHovered() const;
    // It, or a visible descendant, draws in the OpenGL pass.
    virtual bool HasOpenGLRenderedDescendant() const;
    // A visible owned child's branch draws in the OpenGL pass.
    bool HasOpenGLRenderedChild() const;
    // Whoever shows or hides it past setVisible (an animation, a layout) calls this after the change, so
    // that the view attaches or drops its OpenGL context.
    void NoteOpenGLContentVisibility(bool visible);
    virtual void SetSizeFromImage(const std::string& key);

    // ---- Popups ----
    // A popup paints its background opaque and, while Show has opened it and its owner's branch is
    // visible, lies in the view's popup layer, in front of the controls whatever its place in the GUI XML.
    // Its owner still owns, finds and places it (in the owner's coordinates).
    void SetPopup(bool popup);
    bool IsPopup() const { return mPopup; }
    // The component that holds lifted popups: the root view; a tree without one uses its topmost smart
    // component.
    virtual bool IsPopupLayer() const { return false; }
    // The owner a lifted popup goes back to; null while the popup lies with its owner.
    SmartComponent* GetPopupHome() const { return mPopupHome; }

    // ---- JUCE ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void setVisible(bool shouldBeVisible) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // The snapshot pass over the tree, run by the OpenGL rendering right before it repaints its image of
    // the components (rendering thread, message thread locked).
    void TakePendingSnapshots();
    static void TakePendingSnapshots(juce::Component& component);
    // The component with its children at the scale of its display, OpenGL content included.
    juce::Image RenderToImage();
    void RenderSnapshot(juce::Image& target, juce::Rectangle<int> area);
    void RenderOpenGLIntoImage(juce::Graphics& g, juce::Rectangle<int> area);

    // ---- Text and colours ----
    void SetText(const std::string& text) override;
    void SetForegroundColour(juce::Colour colour) override;
    void SetFitHeightToText(bool fit);
    bool GetFitHeightToText() const { return mFitHeightToText; }
    void SetFitWidthToText(bool fit);
    bool GetFitWidthToText() const { return mFitWidthToText; }
    void FitHeightToText();
    void FitWidthToText();
    void SetDisabledTextColour(juce::Colour colour);

    // ---- Images ----
    bool AddImage(const std::string& key, const std::string& name, bool warnIfMissing);
    bool SetImage(const std::string& key, const std::string& name);
    bool HasImage(const std::string& key) const;
    juce::Image GetImage(const std::string& key) const;
    bool GetImageSize(const std::string& key, unsigned index, int& width, int& height) const;
    juce::Image GetImageFromStrip(const std::string& key, std::uint32_t frame) const;
    void RemoveBackgroundImage();
    std::string GetImageName(const std::string& key) const;

    // ---- Drawing state ----
    void SetDropShadow(bool on);
    bool HasDropShadow() const;
    void ApplyRotation(float degrees);
    float GetRotation() const { return mRotation; }
    void SetHoverColour(juce::Colour colour);
    void SetForcedHover(bool forced) { mForcedHover = forced; }
    void SetClickOnMouseDown(bool click) { mClickOnMouseDown = click; }
    bool GetClickOnMouseDown() const { return mClickOnMouseDown; }
    void SetOpenGLRendered(bool rendered) { mOpenGLRendered = rendered; }
    void SetRenderContext(OpenGLRenderContext* context) { mRenderContext = context; }
    OpenGLRenderContext* GetRenderContext() const { return mRenderContext; }
    void SetDebugFlags(std::uint32_t flags) { mDebugFlags = flags; }
    void SetDebugSelected(bool selected) { mDebugSelected = selected; }
    // Animations freeze a component: it then paints its snapshot (taken at the next snapshot pass).
    void SetSnapshotActive(bool active) { mSnapshotActive = active; }
    void RequestSnapshot() { mSnapshotRequested = true; }
    bool IsSnapshotActive() const { return mSnapshotActive; }
    bool IsSnapshotRequested() const { return mSnapshotRequested; }
    const juce::Image& GetSnapshotImage() const { return mSnapshotImage; }
    void SetCachedImage(const juce::Image& image) { mCachedImage = image; }
    void SetForegroundFill(juce::Colour colour) { mForegroundColour = colour; }
    juce::Colour GetForegroundFill() const { return mForegroundColour; }
    juce::Colour GetDisableColour() const { return mDisableColour; }
    juce::Colour GetDisabledBackgroundColour() const { return mDisabledBackgroundColour; }
    juce::Colour GetEnabledTextColour() const { return mEnabledTextColour; }
    juce::Colour GetDisabledTextColour() const { return mDisabledTextColour; }
    const std::string& GetURL() const { return mURL; }
    bool GetCheckBounds() const { return mCheckBounds; }
    bool GetAlphaHitTest() const { return mAlphaHitTest; }
    float GetAlphaHitTestThreshold() const { return mAlphaHitTestThreshold; }
    bool GetEllipsize() const { return mEllipsize; }
    const std::array<float, 4>& GetExcludedRegion() const { return mExcludedRegion; }
    const std::array<std::int32_t, 4>& GetXmlBounds() const { return mXmlBounds; }
    std::pair<std::int32_t, std::int32_t> GetPopupPosition() const { return {mPopupX, mPopupY}; }
    bool GetWantedVisibility() const { return mWantedVisibility; }
    int GetX() const { return getX(); }
    int GetY() const { return getY(); }

    std::string DescribeComponent(int x, int y) const;
    void LogMouseEvent(const char* eventName, const juce::MouseEvent& event) const;

    // ---- Built-in signals and slots ----
    bool CreateSignal(const std::string& name) override;
    bool CreateSlot(const std::string& name) override;

    // ---- Attributes ----
    const AttributeRegistry& GetAttributeRegistry() const override;
    static const AttributeRegistry& GetSmartComponentRegistry();
    // Applies the common attributes of a GUI XML element; throws CException, leaving what was applied.
    static void GetSmartComponentAttribute(const XmlNode* node, SmartComponent* component, XmlBuildContext& context);
    // A new drawable of the same class and attributes; null for null. Throws CException for another class.
    static IDrawable* CopyDrawable(const IDrawable* drawable);
    // Not empty, begins with a digit or a sign, and parses as a whole as a base-10 integer.
    static bool IsInteger(const std::string& text);

protected:
    // Widgets emit through these; an uncreated signal costs nothing.
    void Emit(BuiltInSignal signal);
    void Emit(BuiltInSignal signal, int value);
    void Emit(BuiltInSignal signal, const std::string& value);
    bool IsSignalCreated(BuiltInSignal signal) const { return mSignals[static_cast<int>(signal)] != nullptr; }

    // Calls `notice` on every listener in set order, skipping listeners removed meanwhile; false (and
    // stops) once the component has been deleted by one of them.
    template <typename Notice>
    bool NotifyListeners(Notice&& notice);

    void CallOnOwnedChildren(void (SmartComponent::*member)());

private:
    friend class SmartComponentAttributeReader;

    struct OwnedChild
    {
        std::string name;
        std::unique_ptr<SmartComponent> component;
        double proportional[4] = {0, 0, 0, 0};
        double unscaled[4] = {0, 0, 0, 0};
        // False while the owner had no size (or no finite scale): the child is then left where it is.
        bool hasProportions = false;
        bool hasUnscaled = false;
    };

    static AttributeRegistry BuildRegistry();
    void ApplyRelativeBounds(OwnedChild& entry, int x, int y, int width, int height, float ownerWidth,
                             float ownerHeight);
    void RunSafely(const char* what, const std::function<void()>& call);
    void SimulateMouseDown();
    void UpdateTextColourFromEnablement();
    void PlaceOwnedChild(SmartComponent& child, juce::Rectangle<int> area);
    static SmartComponent* PopupLayerFor(SmartComponent& home);
    // Lifts an open popup into the layer, or gives it back to its owner.
    void SyncPopupLayer();
    juce::Colour PopupFill() const;
    bool RecomputeAncestorSnapshot();
    juce::Font FittingFont() const;
    static float DisplayScaleOf(const juce::Component& component);

    bool mDebugSelected = false;
    std::array<float, 4> mExcludedRegion{0.0f, 0.0f, 0.0f, 0.0f};
    std::array<std::int32_t, 4> mXmlBounds{0, 0, 0, 0};
    bool mSnapshotActive = false;
    bool mSnapshotRequested = false;
    bool mAncestorSnapshotActive = false;
    juce::Image mSnapshotImage;
    juce::Image mCachedImage;
    juce::Colour mDisableColour{0xD4555555u};
    juce::Colour mDisabledBackgroundColour{0x00FFFFFFu};
    juce::Colour mForegroundColour{0x00FFFFFFu};
    juce::Colour mHoverColour;
    juce::Colour mDisabledTextColour{0x00FFFFFFu};
    juce::Colour mEnabledTextColour{0x00FFFFFFu};
    bool mEnabledTextColourGiven = false; // by SetForegroundColour, or kept from the drawable when first disabled
    bool mBackgroundGradient = false;
    bool mForegroundGradient = false;
    std::string mURL;
    float mRotation = 0.0f;
    bool mCheckBounds = true;
    bool mShouldSaveBounds = true;
    bool mOpenGLRendered = false;
    bool mForcedHover = false;
    bool mWantedVisibility = true;
    bool mAlphaHitTest = false;
    float mAlphaHitTestThreshold = 64.0f / 255.0f;
    std::unique_ptr<juce::DropShadowEffect> mDropShadow;
    bool mEllipsize = false;
    bool mBackgroundImageCorners = false;
    bool mFitHeightToText = false;
    bool mFitWidthToText = false;
    std::int32_t mPopupX = kUnsetPopupPosition;
    std::int32_t mPopupY = kUnsetPopupPosition;
    std::vector<std::pair<std::string, std::string>> mImages;
    std::vector<std::unique_ptr<IDrawable>> mExtraDrawables;
    bool mClickOnMouseDown = false;
    std::set<ISmartComponentListener*> mListeners;
    IRegisterSignalSlotListener* mSignalSlotListener = nullptr;
    std::vector<OwnedChild> mOwnedChildren;
    OpenGLRenderContext* mRenderContext = nullptr;
    std::int32_t mPlacementMode = kProportional;
    std::string mLastAddedChildName;
    std::array<std::unique_ptr<boost::signals2::signal_base>, static_cast<int>(BuiltInSignal::Count)> mSignals;
    std::uint32_t mDebugFlags = 0;
    bool mPopup = false;
    bool mPopupOpen = false; // between Show and Hide
    SmartComponent* mPopupHome = nullptr;
};

template <typename Notice>
bool SmartComponent::NotifyListeners(Notice&& notice)
{
    if (mListeners.empty())
        return true;
    const std::vector<ISmartComponentListener*> snapshot(mListeners.begin(), mListeners.end());
    const juce::Component::BailOutChecker alive(this);
    for (ISmartComponentListener* listener : snapshot)
    {
        if (alive.shouldBailOut())
            return false;
        if (mListeners.count(listener) != 0)
            notice(*listener);
    }
    return !alive.shouldBailOut();
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
