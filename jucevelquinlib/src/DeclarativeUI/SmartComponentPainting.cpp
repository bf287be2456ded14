// How a smart component draws: the software passes, skins, opacity and rotation, the OpenGL walk with its
// clips, snapshots and captures; and its images, text and text colours.
#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/ShownImages.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <functional>

namespace Velquin::JuceVelquinLib::DeclarativeUI {

using namespace juce::gl;

namespace {


bool IsNoColour(juce::Colour colour)
{
    return colour == kNoColour;
}

// Plain JUCE components between the two are stepped over, so the result is the nearest
// SmartComponent above, at any distance. Null means the component has none above it.
SmartComponent* SmartAncestor(const juce::Component& component)
{
    for (juce::Component* parent = component.getParentComponent(); parent; parent = parent->getParentComponent())
        if (auto* smart = dynamic_cast<SmartComponent*>(parent))
            return smart;
    return nullptr;
}

// Saves the state and excludes the component's excluded region; restores on destruction.
class ExcludedRegion
{
public:
    ExcludedRegion(juce::Graphics& g, const std::array<float, 4>& region, int width, int height) : mGraphics(g)
    {
        // The region holds x, y, width and height as fractions of the component. For a 200 x 100
        // component, {0.25, 0.5, 0.5, 0.5} excludes the rectangle at 50, 50 sized 100 x 50. With a
        // zero width or height the graphics state stays untouched.
        if (region[2] > 0.0f && region[3] > 0.0f)
        {
            // Remembered so that the destructor restores only a state that was saved here; an
            // unmatched restore would pop the caller's state.
            mSaved = true;
            g.saveState();
            g.excludeClipRegion({static_cast<int>(static_cast<float>(width) * region[0]),
                                 static_cast<int>(static_cast<float>(height) * region[1]),
                                 static_cast<int>(region[2] * static_cast<float>(width)),
                                 static_cast<int>(region[3] * static_cast<float>(height))});
        }
    }
    ~ExcludedRegion()
    {
        if (mSaved)
            mGraphics.restoreState();
    }

private:
    // Used again in the destructor, so the graphics must outlive this object.
    juce::Graphics& mGraphics;
    bool mSaved = false;
};

} // namespace

// ---- Software painting ----

bool SmartComponent::RecomputeAncestorSnapshot()
{
    // Only the nearest smart ancestor is asked: its own flag already carries the state of those
    // above it. This relies on parents being refreshed before children, which holds because both
    // painting and the OpenGL walk go from parent to child.
    const SmartComponent* ancestor = SmartAncestor(*this);
    mAncestorSnapshotActive = ancestor && (ancestor->mSnapshotActive || ancestor->mAncestorSnapshotActive);
    return mAncestorSnapshotActive;
}

void SmartComponent::paint(juce::Graphics& g)
{
    RunSafely("paint", [&] {
        // Declared before the branches so that the exclusion applies to the stored snapshot as
        // well as to live drawing.
        const ExcludedRegion excluded(g, mExcludedRegion, getWidth(), getHeight());
        RecomputeAncestorSnapshot();
        // An active snapshot replaces the live drawing and is stretched to the current size. Until
        // an image has been taken nothing is drawn. Under an ancestor's snapshot neither branch
        // runs, since that ancestor's image already shows this component.
        if (mSnapshotActive)
        {
            if (mSnapshotImage.isValid())
                g.drawImage(mSnapshotImage, 0, 0, getWidth(), getHeight(), 0, 0, mSnapshotImage.getWidth(),
                            mSnapshotImage.getHeight());
        }
        else if (!mAncestorSnapshotActive)
        {
            // The first live paint after a snapshot ends releases its image.
            mSnapshotImage = juce::Image();
            Draw(g);
        }
    });
}

void SmartComponent::paintOverChildren(juce::Graphics& g)
{
    // RenderToImage paints the overlay into the snapshot too, so painting it again here would lay
    // the translucent tint on twice.
    if (mSnapshotActive)
        return;
    RunSafely("paint", [&] {
        const ExcludedRegion excluded(g, mExcludedRegion, getWidth(), getHeight());
        PaintOverlay(g);
    });
}

// Layers go from back to front: popup fill, state background, background image, border, debug
// outline, text, extra drawables and last the foreground colour. Moving a step changes what covers
// what.
void SmartComponent::Draw(juce::Graphics& g)
{
    // A cached image stands in for every layer below, including text and border, and is stretched
    // to the current size.
    if (mCachedImage.isValid())
    {
        g.drawImage(mCachedImage, 0, 0, getWidth(), getHeight(), 0, 0, mCachedImage.getWidth(),
                    mCachedImage.getHeight());
        return;
    }
    // Nothing behind a popup shows through it, whatever alpha its background colour has.
    if (mPopup)
        DrawBackground(g, false, false, PopupFill(), false);
    // The disabled colour comes first, then hover. A disabled component without a disabled colour
    // ends in the last branch even under the mouse, so it never gets the hover look.
    if (!isEnabled() && !IsNoColour(mDisabledBackgroundColour))
        DrawBackground(g, false, false, mDisabledBackgroundColour, mBackgroundGradient);
    else if (isEnabled() && IsHovered())
        DrawBackground(g, isMouseButtonDown(), true, GetBackgroundColour(), mBackgroundGradient);
    else
        DrawBackground(g, false, false, kNoColour, mBackgroundGradient);

    const std::string background = GetImageName(kBgImageKey);
    // The length test keeps size() - 4 from wrapping around on short names. The comparison is
    // case-sensitive, so only a lower-case ".svg" takes the vector path.
    if (background.size() >= 4 && background.compare(background.size() - 4, 4, ".svg") == 0)
    {
        if (juce::Drawable* drawable = VelquinImageManager::Instance().GetDrawable(background))
        {
            // The drawable is shared: its black is lent the text colour for this drawing only.
            drawable->replaceColour(juce::Colours::black, mTextColour);
            drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
            drawable->replaceColour(mTextColour, juce::Colours::black);
        }
    }
    else if (!background.empty())
    {
        const bool clip = mBackgroundImageCorners;
        if (clip)
        {
            // Saved so that the rounded clip ends with the image; the border and text drawn later
            // must not be cut by it.
            g.saveState();
            const float width = static_cast<float>(mParentWidth);
            // With a known parent width and relative width the corner size is a fraction of the
            // component's own width: 0.1 with a parent of 400 and a relative width of 0.5 gives 20
            // pixels. Otherwise the value is taken as pixels.
            const float corner = width > 0.0f && mRelWidth > 0.0f ? mRoundedCornerSize * width * mRelWidth
                                                                   : mRoundedCornerSize;
            juce::Path rounded;
            rounded.addRoundedRectangle(getLocalBounds().toFloat(), corner);
            g.reduceClipRegion(rounded);
        }
        juce::Image image;
        // The hover image is optional: if it is absent or fails to load, the normal background is
        // used.
        if (IsHovered())
            image = GetImage(kBgImageHoverKey);
        if (!image.isValid())
            image = GetImage(kBgImageKey);
        if (image.isValid())
            g.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
        if (clip)
            g.restoreState();
    }

    if (mBorderOn)
    {
        const float width = static_cast<float>(mParentWidth);
        // A resizing border scales with the component's width: 0.01 with a parent of 400 and a
        // relative width of 0.5 gives 2 pixels. The floor of 0.1 keeps it from vanishing on tiny
        // components, while a thickness of exactly zero stays zero.
        const float thickness = mBorderResizing && mBorderThickness != 0.0f
                                    ? std::max(0.1f, width * mRelWidth * mBorderThickness)
                                    : mBorderThickness;
        DrawBorderPath(g, mBorderColour, thickness, {});
    }
    if ((mDebugFlags & 1u) != 0 && getName() != "RootWindow")
    {
        g.drawRect(getLocalBounds().toFloat(), 1.0f);
        g.drawText(getName(), getLocalBounds(), juce::Justification::centred);
    }
    DrawText(g, mEllipsize);
    for (const auto& drawable : mExtraDrawables)
        drawable->Draw(g);
    // Drawn after the text and drawables, so it tints them; an opaque colour would hide them.
    if (!IsNoColour(mForegroundColour))
        DrawBackground(g, isEnabled() && isMouseButtonDown(), IsHovered(), mForegroundColour, mForegroundGradient);
}

void SmartComponent::PaintDisabledBackground(juce::Graphics& g)
{
    if (!isEnabled() && !IsNoColour(mDisableColour))
        DrawBackground(g, false, IsHovered(), mDisableColour, mForegroundGradient);
}

void SmartComponent::PaintOverlay(juce::Graphics& g)
{
    if (!mDebugSelected)
        return;
    // The cast picks the 8-bit overload of withAlpha rather than the float one. 0x33 out of 255 is
    // 20 percent, so the selected component stays readable under the red.
    DrawBackground(g, false, false, juce::Colour(0xFFFF0000u).withAlpha(static_cast<juce::uint8>(0x33)), false);
    DrawBorderPath(g, juce::Colour(0xFFFF0000u), 3.0f, {});
}

void SmartComponent::SetDropShadow(bool on)
{
    if (on)
    {
        auto shadow = std::make_unique<juce::DropShadowEffect>();
        shadow->setShadowProperties(juce::DropShadow(juce::Colour(0x90000000u), 4, {0, 0}));
        // JUCE does not take ownership of the effect, so mDropShadow keeps it alive. The new
        // effect is installed before the move destroys any earlier one, and the component never
        // points at a deleted effect.
        setComponentEffect(shadow.get());
        mDropShadow = std::move(shadow);
        repaint();
        return;
    }
    // Another effect may have been set since; it is left in place and only the unused shadow
    // object is freed. When the shadow is still installed, it has to be detached before the reset.
    if (mDropShadow && getComponentEffect() == mDropShadow.get())
    {
        setComponentEffect(nullptr);
        repaint();
    }
    mDropShadow.reset();
}

bool SmartComponent::HasDropShadow() const
{
    // Owning a shadow is not enough, because a later setComponentEffect call may have replaced it.
    return mDropShadow != nullptr && getComponentEffect() == mDropShadow.get();
}

void SmartComponent::UpdateDrawablesSize()
{
    ADrawable::SetParentSize(getWidth(), getHeight());
    for (const auto& drawable : mExtraDrawables)
        drawable->SetParentSize(getWidth(), getHeight());
}

// ---- Skins, opacity, rotation ----

void SmartComponent::SetSkin(const std::string& skin)
{
    RunSafely("skin change", [&] {
        // The skin belongs to the shared manager and must be set first, since OnSkinChanged reads
        // it back from there.
        VelquinImageManager::Instance().SetSkin(skin);
        OnSkinChanged();
        repaint();
    });
}

void SmartComponent::OnSkinChanged()
{
    // A skin that lacks this component's text style leaves its colour as it was; the rest of the tree is
    // still recoloured.
    const std::string skin = VelquinImageManager::Instance().GetSkin();
    RunSafely("skin of drawable", [&] { ApplySkin(skin); });
    for (const auto& drawable : mExtraDrawables)
        RunSafely("skin of drawable", [&] { drawable->ApplySkin(skin); });
    CallOnOwnedChildren(&SmartComponent::OnSkinChanged);
    repaint();
}

void SmartComponent::SetAlphaRecursive(float alpha, bool recursive)
{
    // JUCE keeps the alpha in 8 bits, so the value is rounded to the same 1/255 steps before
    // comparing. For example 0.5 becomes 128/255, about 0.502; unrounded, it would differ from
    // getAlpha() on every call.
    const float rounded = juce::jlimit(0.0f, 1.0f, std::round(alpha * 255.0f) / 255.0f);
    if (rounded != getAlpha())
        setAlpha(rounded);
    if (recursive)
        for (std::size_t i = 0; i < mOwnedChildren.size(); ++i)
            mOwnedChildren[i].component->SetAlphaRecursive(alpha, true);
}

// The pivot is the centre at the time of the call. The transform does not follow a later resize,
// which needs another call to keep the rotation centred.
void SmartComponent::ApplyRotation(float degrees)
{
    mRotation = degrees;
    if (degrees == 0.0f)
    {
        if (isTransformed())
            setTransform({});
        return;
    }
    setTransform(juce::AffineTransform::rotation(degrees / 180.0f * juce::MathConstants<float>::pi,
                                                 static_cast<float>(getWidth()) / 2.0f,
                                                 static_cast<float>(getHeight()) / 2.0f));
}

// ---- OpenGL ----

void SmartComponent::OpenGLContextCreated()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextCreated();
}

void SmartComponent::OpenGLContextClosing()
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i)))
            child->OpenGLContextClosing();
}

// The render context is shared down the tree, so the ancestor has to have its own before this
// call. If it has none, a null is copied and the registration does nothing. Without a smart
// ancestor the present context is kept.
void SmartComponent::AttachOpenGLContext()
{
    if (SmartComponent* ancestor = SmartAncestor(*this))
    {
        mRenderContext = ancestor->mRenderContext;
        RegisterOpenGLRendering();
    }
}

void SmartComponent::RegisterOpenGLRendering()
{
    if (!mRenderContext)
        return;
    // The flag is only ever raised here: one OpenGL-drawn component is enough, and registering a
    // software-drawn one must not clear it.
    mRenderContext->SetNeedsOpenGL(mRenderContext->NeedsOpenGL() || IsOpenGLRendered());
    // Added to a view that waits for OpenGL-drawn content to show.
    if (IsOpenGLRendered() && isVisible() && mRenderContext->WaitsForContent())
        mRenderContext->OpenGLContentShown();
}

// Calls HasOpenGLRenderedChild, which calls back here for each visible child. A hidden child
// therefore rules out its whole subtree, but this component's own visibility is left to the
// caller.
bool SmartComponent::HasOpenGLRenderedDescendant() const
{
    return IsOpenGLRendered() || HasOpenGLRenderedChild();
}

bool SmartComponent::HasOpenGLRenderedChild() const
{
    for (const OwnedChild& entry : mOwnedChildren)
        if (entry.component->isVisible() && entry.component->HasOpenGLRenderedDescendant())
            return true;
    return false;
}

// The offsets are this component's top-left corner in the view, with y going down. Each level adds
// the child's position: an offset of 10 and a child at x = 5 give 15.
void SmartComponent::RenderOpenGL(int offsetX, int offsetY)
{
    // RecomputeAncestorSnapshot stands first so that the flag is refreshed even when a later
    // condition ends the walk. Under a snapshot the stored image already holds the OpenGL content.
    if (RecomputeAncestorSnapshot() || mSnapshotActive || !mRenderContext)
        return;
    if (IsOpenGLRendered())
        PrepareOpenGL();
    juce::Component* view = mRenderContext->GetViewComponent();
    for (int i = 0; i < getNumChildComponents(); ++i)
    {
        auto* child = dynamic_cast<SmartComponent*>(getChildComponent(i));
        if (!child || !child->isVisible())
            continue;
        const int cx = child->getX() + offsetX;
        const int cy = child->getY() + offsetY;
        // Without a view there is no height to flip y against, so the children are walked without
        // clips or rotation.
        if (!view)
        {
            child->RenderOpenGL(cx, cy);
            continue;
        }
        const int viewHeight = view->getHeight();
        const int w = child->getWidth();
        const int h = child->getHeight();
        const float r = child->GetRotation();
        juce::Rectangle<int> clip;
        int shiftX = 0;
        int shiftY = 0;
        // OpenGL counts y from the bottom and JUCE from the top. In a view 600 high, a child 50
        // high at y = 100 gets a clip starting at 600 - 50 - 100 = 450.
        if (r == 0.0f)
            clip = {cx, viewHeight - h - cy, w, h};
        else
        {
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            const float hw = static_cast<float>(w) / 2.0f;
            const float hh = static_cast<float>(h) / 2.0f;
            // The two translations around the rotation move the pivot to the child's centre. The
            // angle is negated because JUCE turns clockwise for positive degrees and OpenGL
            // counter-clockwise.
            glTranslatef(hw, hh, 0.0f);
            glRotatef(-r, 0.0f, 0.0f, 1.0f);
            glTranslatef(-hw, -hh, 0.0f);
            const double a = -static_cast<double>(r) / 180.0 * juce::MathConstants<double>::pi;
            // The shifts measure how far a corner moves under the rotation, rounded to whole
            // pixels, and widen the clip on both sides. A 100 x 50 child turned by 90 degrees
            // gives shifts of 25 and 75, so its clip is 150 x 200.
            shiftX = static_cast<int>(std::abs(hw * std::cos(a) - hh * std::sin(a) - hw) + 0.5);
            shiftY = static_cast<int>(std::abs(hh * std::cos(a) + hw * std::sin(a) - hh) + 0.5);
            const int clipWidth = w + 2 * shiftX;
            const int clipHeight = h + 2 * shiftY;
            clip = {cx - shiftX, viewHeight - h - cy - shiftY, clipWidth < 1 ? 0 : clipWidth,
                    clipHeight < 1 ? 0 : clipHeight};
        }
        mRenderContext->PushClip(clip);
        if (r != 0.0f)
            glTranslatef(static_cast<float>(shiftX), static_cast<float>(shiftY), 0.0f);
        const auto& clips = mRenderContext->GetClipStack();
        // With an empty clip on top nothing of the child can show, so its whole subtree is
        // skipped. The clip and matrix are still popped below, which keeps both stacks balanced.
        if (clips.empty() || (clips.back().getWidth() > 0 && clips.back().getHeight() > 0))
        {
            if (child->IsOpenGLRendered())
            {
                glEnable(GL_LINE_SMOOTH);
                glMatrixMode(GL_PROJECTION);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glLoadIdentity();
            }
            child->RenderOpenGL(cx, cy);
        }
        mRenderContext->PopClip();
        if (r != 0.0f)
        {
            // The setup for an OpenGL-drawn child leaves the projection matrix current. Without
            // switching back, the pop would hit the wrong stack.
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    }
}

// ---- Snapshots and capture ----

void SmartComponent::TakePendingSnapshots(juce::Component& component)
{
    // A smart component decides for itself whether to take a snapshot or search on; a plain one is
    // only passed through to reach smart components inside it.
    if (auto* smart = dynamic_cast<SmartComponent*>(&component))
    {
        smart->TakePendingSnapshots();
        return;
    }
    for (int i = 0; i < component.getNumChildComponents(); ++i)
        if (juce::Component* child = component.getChildComponent(i); child->isVisible())
            TakePendingSnapshots(*child);
}

void SmartComponent::TakePendingSnapshots()
{
    if (mSnapshotActive && mSnapshotRequested)
    {
        // Switched off while rendering, otherwise paint would draw the old image and the children
        // would consider themselves covered by a snapshot.
        mSnapshotActive = false;
        mSnapshotImage = RenderToImage();
        mSnapshotActive = true;
        mSnapshotRequested = false;
        // The children are already part of the new image, so the search does not go further down.
        return;
    }
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (juce::Component* child = getChildComponent(i); child->isVisible())
            TakePendingSnapshots(*child);
}

float SmartComponent::DisplayScaleOf(const juce::Component& component)
{
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(component.getScreenPosition());
    return display ? static_cast<float>(display->scale) : 1.0f;
}

juce::Image SmartComponent::RenderToImage()
{
    const float scale = DisplayScaleOf(*this);
    // The image is in physical pixels: a 100 x 50 component on a display with scale 2 gives 200 x
    // 100. Software painting comes first and the OpenGL content is drawn over it.
    juce::Image image = createComponentSnapshot(getLocalBounds(), true, scale);
    juce::Graphics g(image);
    RenderOpenGLIntoImage(g, getLocalBounds());
    return image;
}

void SmartComponent::RenderSnapshot(juce::Image& target, juce::Rectangle<int> area)
{
    const float scale = DisplayScaleOf(*this);
    // The clipped image shares its pixels with the target, so drawing into it changes the target.
    // The area is scaled and rounded outwards: {10, 10, 15, 15} at 1.5 becomes {15, 15, 23, 23}.
    // An area wholly outside the target gives an invalid image.
    juce::Image part = target.getClippedImage((area.toFloat() * scale).getSmallestIntegerContainer());
    if (!part.isValid())
    {
        VLOG(LogChannel::kGui, CLog::kError, "Could not create snapshot for component ", getName());
        return;
    }
    part.clear(part.getBounds());
    juce::Graphics g(part);
    g.drawImageAt(createComponentSnapshot(area, true, scale), 0, 0);
    RenderOpenGLIntoImage(g, area);
}

void SmartComponent::RenderOpenGLIntoImage(juce::Graphics& g, juce::Rectangle<int> area)
{
    // Leaves the image with its software drawing alone unless there is a live context and
    // something visible to draw with it.
    if (!mRenderContext || !mRenderContext->GetOpenGLContext() || !mRenderContext->NeedsOpenGL() ||
        !HasOpenGLRenderedDescendant())
        return;
    const juce::Component* view = mRenderContext->GetViewComponent();
    const int viewHeight = view ? view->getHeight() : getHeight();
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    juce::Rectangle<int> clip = area;
    mRenderContext->PushClip(clip);
    // The offset puts a component shorter than the view at the view's bottom, where OpenGL's row 0
    // lies and glReadPixels starts. With a view of 600 and a component of 200, y is 400 and the
    // flipped position is 0.
    if (isVisible())
        RenderOpenGL(0, std::max(0, viewHeight - getHeight()));
    mRenderContext->PopClip();
    const juce::Image& offscreen = mRenderContext->GetOffscreenImage();
    if (!offscreen.isValid() || mRenderContext->GetOffscreenPixels() == nullptr)
        return;
    // Rows are written without padding, so the pixel buffer must hold width x height x 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, offscreen.getWidth(), offscreen.getHeight(), GL_BGRA, GL_UNSIGNED_BYTE,
                 mRenderContext->GetOffscreenPixels());
    juce::Rectangle<int> bounds = g.getClipBounds();
    bounds.setY(std::max(0, bounds.getY()));
    const juce::Image part = offscreen.getClippedImage(bounds);
    if (g.getClipBounds().isEmpty() || !part.isValid())
        return;
    // OpenGL delivers the rows bottom-up. Scaling y by -1 and moving down by the height turns them
    // over: at a height of 100, y = 0 lands at 100 and y = 100 at 0.
    g.drawImageTransformed(part, juce::AffineTransform::scale(1.0f, -1.0f)
                                     .translated(0.0f, static_cast<float>(g.getClipBounds().getHeight())));
}

// ---- Images ----

bool SmartComponent::AddImage(const std::string& key, const std::string& name, bool warnIfMissing)
{
    if (name.empty())
        return false;
    VelquinImageManager& manager = VelquinImageManager::Instance();
    std::string resolved;
    if (!manager.FindImageFile(name, resolved, false, warnIfMissing))
        return false;
    // A known key has its name replaced in place, which keeps keys unique; the lookups below stop
    // at the first match.
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            entry.second = resolved;
            return true;
        }
    // A new key is stored only if its name resolves to a path. The result is true either way, and
    // HasImage tells whether the key is there.
    if (!manager.ResolveImagePath(resolved).empty())
        mImages.emplace_back(key, resolved);
    return true;
}

bool SmartComponent::SetImage(const std::string& key, const std::string& name)
{
    if (name.empty())
        return false;
    VelquinImageManager& manager = VelquinImageManager::Instance();
    std::string resolved;
    if (!manager.FindImageFile(name, resolved, true, true))
        return false;
    for (auto& entry : mImages)
        if (entry.first == key)
        {
            // Unlike AddImage, replacing an image here also reloads its strip, even when the name
            // stays the same.
            manager.ReloadImageStrip(resolved);
            entry.second = resolved;
            return true;
        }
    mImages.emplace_back(key, resolved);
    return true;
}

bool SmartComponent::HasImage(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return true;
    return false;
}

juce::Image SmartComponent::GetImage(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
        {
            VelquinImageManager& manager = VelquinImageManager::Instance();
            // Images load on demand: a cache miss triggers a reload and the cache is asked again.
            // If the reload brings nothing, the caller gets an invalid image and has to check for
            // it.
            if (!manager.FindCachedImage(entry.second).isValid())
                manager.ReloadImage(entry.second);
            return manager.FindCachedImage(entry.second);
        }
    return juce::Image();
}

bool SmartComponent::GetImageSize(const std::string& key, unsigned index, int& width, int& height) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
        {
            // The index goes between the name and its extension, so each index names a separate
            // file. The width and height are written only when that file's size could be read.
            const std::string numbered = RemoveExtension(entry.second) + std::to_string(index) + GetExtension(entry.second);
            const std::string path = VelquinImageManager::Instance().ResolveImagePath(numbered);
            std::int32_t w = 0;
            std::int32_t h = 0;
            if (!VelquinImageManager::ReadImageSize(path, w, h))
                return false;
            width = w;
            height = h;
            return true;
        }
    return false;
}

juce::Image SmartComponent::GetImageFromStrip(const std::string& key, std::uint32_t frame) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return VelquinImageManager::Instance().GetImageFromStrip(entry.second, frame);
    return juce::Image();
}

void SmartComponent::RemoveBackgroundImage()
{
    for (auto entry = mImages.begin(); entry != mImages.end(); ++entry)
        if (entry->first == kBgImageKey)
        {
            mImages.erase(entry);
            return;
        }
}

std::string SmartComponent::GetImageName(const std::string& key) const
{
    for (const auto& entry : mImages)
        if (entry.first == key)
            return entry.second;
    return std::string();
}

void SmartComponent::SetSizeFromImage(const std::string& key)
{
    for (const auto& entry : mImages)
        if (entry.first == key)
        {
            std::int32_t w = 0;
            std::int32_t h = 0;
            if (!VelquinImageManager::ReadImageSize(VelquinImageManager::Instance().ResolveImagePath(entry.second), w,
                                                    h))
                return;
            // Only a dimension that is not yet set comes from the image: a 0 x 40 component with a
            // 64 x 64 image becomes 64 x 40.
            setBounds(getX(), getY(), getWidth() <= 0 ? w : getWidth(), getHeight() <= 0 ? h : getHeight());
            return;
        }
}

// ---- Text and colours ----

void SmartComponent::SetText(const std::string& text)
{
    // Setting the same text emits nothing, which also ends a loop between two handlers that set
    // each other's text.
    if (text == mText)
        return;
    // A signal handler may delete this component, so the checker is asked after each emission
    // before any member is touched again.
    const juce::Component::BailOutChecker alive(this);
    mText = text;
    Emit(BuiltInSignal::TextChanged, text);
    if (alive.shouldBailOut())
        return;
    Emit(BuiltInSignal::TextChangedVoid);
    if (alive.shouldBailOut())
        return;
    // Fitting the height applies to multi-line text only. On a single-line component with that
    // flag set, neither dimension changes.
    if (mMultiLine && mFitHeightToText)
        FitHeightToText();
    else if (mFitWidthToText)
        FitWidthToText();
}

void SmartComponent::SetFitHeightToText(bool fit)
{
    mFitHeightToText = fit;
    // The two fits exclude each other. Switching one off does not bring the other back.
    if (fit)
        mFitWidthToText = false;
}

void SmartComponent::SetFitWidthToText(bool fit)
{
    mFitWidthToText = fit;
    if (fit)
        mFitHeightToText = false;
}

juce::Font SmartComponent::FittingFont() const
{
    return GetEffectiveFont();
}

void SmartComponent::FitHeightToText()
{
    const juce::Font font = FittingFont();
    float height = font.getHeight();
    // Empty text keeps the height of one line instead of collapsing to nothing.
    if (!mText.empty())
        height = GetTextBounds().getBottom();
    SetHeight(static_cast<int>(std::ceil(height)));
    // The font was read before the height changed and is set again afterwards, so the resize does
    // not alter it.
    SetFont(font);
    UpdateRelativeBoundsInParent();
}

void SmartComponent::FitWidthToText()
{
    const juce::Font font = FittingFont();
    // The added spaces leave a margin on both sides, so empty text still gets the width of two
    // spaces. Rounding up keeps the last glyph from being cut.
    SetWidth(static_cast<int>(std::ceil(font.getStringWidthFloat(juce::String(" " + mText + " ")))));
    UpdateRelativeBoundsInParent();
}

void SmartComponent::UpdateTextColourFromEnablement()
{
    // A colour never given keeps the drawable's own: its "no colour" would draw no text at all. Without an
    // enabled colour, the one the text has while enabled is kept for its return.
    if (isEnabled())
    {
        // The qualified call matters: this class's own SetForegroundColour calls back into this
        // method and would recurse without end.
        if (mEnabledTextColourGiven)
            ADrawable::SetForegroundColour(mEnabledTextColour);
        return;
    }
    if (IsNoColour(mDisabledTextColour))
        return;
    // Captured before the disabled colour overwrites it. The flag keeps a second call while
    // disabled from recording the disabled colour as the enabled one.
    if (!mEnabledTextColourGiven)
    {
        mEnabledTextColour = GetTextColour();
        mEnabledTextColourGiven = true;
    }
    ADrawable::SetForegroundColour(mDisabledTextColour);
}

void SmartComponent::SetForegroundColour(juce::Colour colour)
{
    mEnabledTextColour = colour;
    mEnabledTextColourGiven = true;
    // The first colour given also serves as the disabled one if none was set, and later calls
    // leave that alone. Red and then blue gives blue when enabled and red when disabled.
    if (IsNoColour(mDisabledTextColour))
        mDisabledTextColour = colour;
    UpdateTextColourFromEnablement();
}

void PrefetchShownBackgrounds(juce::Component& root)
{
    std::vector<std::string> keys;
    // A std::function rather than a plain lambda, because the visitor calls itself by name.
    const std::function<void(juce::Component&)> visit = [&](juce::Component& component) {
        if (const auto* smart = dynamic_cast<const SmartComponent*>(&component))
        {
            std::string key = smart->GetImageName(kBgImageKey);
            // Draw fetches vector backgrounds through GetDrawable, not as bitmaps, so they are
            // left out of the batch.
            const bool vector = key.size() >= 4 && key.compare(key.size() - 4, 4, ".svg") == 0;
            if (!key.empty() && !vector)
                keys.push_back(std::move(key));
        }
        for (juce::Component* child : component.getChildren())
            if (child->isVisible() && !child->getLocalBounds().isEmpty())
                visit(*child);
    };
    visit(root);
    VelquinImageManager::Instance().Prefetch(keys);
}

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
