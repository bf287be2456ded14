#include "GuiRender.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/Params/ParamIds.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace Velquin::GuiRender {

namespace UI = JuceVelquinLib::DeclarativeUI;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One product parameter as a widget of the rendered view sees it: values and texts of the controller's
// live parameter and its descriptor; edits go to the controller with a GUI origin.
class LiveParamController : public UI::IParameterController
{
public:
    LiveParamController(WrapperLib::BaseController& controller, std::int32_t paramId, UI::IViewControlled* view)
        : IParameterController(paramId, view), mController(controller)
    {
    }
    void Rebind(std::int32_t paramId) { mParamId = paramId; }

    float GetValue() const override { return Valid() ? mController.GetParamFloat(Id()) : 0.0f; }
    UI::ParamDataBlock GetData() const override { return {}; }
    std::string GetDataAsString() const override { return {}; }
    bool HasName() const override { return Valid(); }
    std::int32_t IsDiscrete() const override { return GetNbDiscreteValues() > 0 ? 1 : 0; }
    std::int32_t GetNbDiscreteValues() const override
    {
        return static_cast<std::int32_t>(Descriptor().GetNbItemNames());
    }
    std::int32_t GetDiscreteIndex() const override
    {
        const std::int32_t n = GetNbDiscreteValues();
        if (n < 1)
            return 0;
        return std::clamp(static_cast<std::int32_t>(static_cast<float>(n) * GetValue()), 0, n - 1);
    }
    std::int32_t IsResetable() const override { return Descriptor().mResetable ? 1 : 0; }
    float GetDefaultValue() const override
    {
        return Descriptor().mDefaultValue.IsFloat() ? Descriptor().mDefaultValue.GetFloat() : 0.0f;
    }
    std::int32_t GetEngineParamId() const override { return Descriptor().mPlugInParamId; }
    const std::string& GetName() const override { return Descriptor().mName; }
    std::string GetDisplayName() const override
    {
        return Descriptor().mDisplayName.empty() ? Descriptor().mName : Descriptor().mDisplayName;
    }
    std::string GetValueText() const override
    {
        const WrapperLib::ParamDescriptor& descriptor = Descriptor();
        const auto& items = descriptor.GetItems().mItemNames;
        if (!items.empty())
            return items[static_cast<std::size_t>(GetDiscreteIndex())];
        const float value = descriptor.mMapping.NormalizedToValue(GetValue());
        const int precision = std::max(0, descriptor.mMapping.mPrecision);
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(value));
        return descriptor.mUnit.empty() ? std::string(text) : std::string(text) + " " + descriptor.mUnit;
    }
    const std::string& GetTextDesc() const override { return Descriptor().mTextDesc; }
    const std::string& GetUnit() const override { return Descriptor().mUnit; }
    std::vector<std::string> GetItemList() const override { return Descriptor().GetItems().mItemNames; }
    MappingTools::Mapping GetMapping() const override { return Descriptor().mMapping; }
    bool IsMidiAssignable() const override { return Descriptor().mMidiAssignable; }
    bool IsMappable() const override { return Descriptor().mMappable; }
    bool CanAutomate() const override { return true; }
    bool AffectsPreset() const override { return true; }
    bool IsBypass() const override { return false; }
    bool IsDataParameter() const override { return false; }
    bool BeginEdit() override { return Valid(); }
    bool EndEdit() override { return Valid(); }
    bool SelectForAssignment(bool, bool) override { return false; }
    void SetValue(float normalised, bool notify) override
    {
        if (!Valid())
            return;
        mController.SetParamValue(WrapperLib::kOriginPlain, Id(), ParamValue(normalised));
        if (notify && mView != nullptr)
            mView->UpdateViewFromModel(mParamId);
    }
    void SetData(const void*, std::size_t, bool) override {}
    bool IsSelectedForAssignment() const override { return false; }
    void ClearMidiAssignSelection() override {}

private:
    bool Valid() const { return mParamId != -1; }
    std::uint32_t Id() const { return static_cast<std::uint32_t>(mParamId); }
    const WrapperLib::ParamDescriptor& Descriptor() const
    {
        return mController.GetParamDescProxy().GetDescriptorFromParamId(Id());
    }

    WrapperLib::BaseController& mController;
};

// Stands for an action of the product's own builder: it listens to nothing.
class InertProductAction : public UI::ISmartComponentListener
{
public:
    void onSmartComponentClicked(UI::SmartComponent*, const juce::MouseEvent&) override {}
};

// The base builder with the controller's parameters: names of slot 0 resolve to global ids.
class ControllerUIBuilder : public UI::UIBuilder
{
public:
    ControllerUIBuilder(WrapperLib::BaseController& controller, UI::SmartComponent* root)
        : UIBuilder(nullptr, nullptr, root, 0), mController(controller)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new LiveParamController(mController, paramId, view);
    }
    void RebindParameterController(UI::IParameterController* controller, std::int32_t paramId) override
    {
        static_cast<LiveParamController*>(controller)->Rebind(paramId);
    }
    // As the wrapper's builder resolves names: internal parameters keep bit 31; with strict parameters an
    // unknown name is an error.
    std::int32_t FindParameterForComponent(const std::string& component, const std::string& name,
                                           bool& internal) override
    {
        std::int32_t inSlotId = -1;
        const bool found = mController.GetParamDescProxy().GetParamIdFromName(0, name, inSlotId);
        const std::int32_t id =
            found ? static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId))) : -1;
        if ((GetDebugOptions() & kDebugStrictParameters) == 0)
            return id;
        if (!found)
            VTHROW(std::string(internal ? "Internal" : "Vst") + " Parameter (name:" + name + ",idx:"
                   + std::to_string(id) + ") not defined for component " + component);
        internal = (static_cast<std::uint32_t>(id) & 0x80000000u) != 0;
        return id;
    }
    // The product's one action; its class is the product builder's.
    UI::ISmartComponentListener* CreateProductAction(XmlNode* node, const std::string&) override
    {
        if (std::string(node->name(), node->name_size()) != "advancedpanelnotifier")
            return nullptr;
        mProductActions.push_back(std::make_unique<InertProductAction>());
        return mProductActions.back().get();
    }

private:
    WrapperLib::BaseController& mController;
    std::vector<std::unique_ptr<UI::ISmartComponentListener>> mProductActions;
};

} // namespace

BuiltView::BuiltView() = default;
BuiltView::~BuiltView()
{
    // The builder's actions and managers refer to components of the tree.
    builder.reset();
    root.reset();
}
BuiltView::BuiltView(BuiltView&&) noexcept = default;
BuiltView& BuiltView::operator=(BuiltView&&) noexcept = default;

BuiltView BuildView(WrapperLib::BaseController& controller, const std::string& guiFile, std::uint32_t debugFlags)
{
    BuiltView view;
    view.root = std::make_unique<UI::SmartComponent>("View Component");
    view.root->setOpaque(true);
    view.builder = std::make_unique<ControllerUIBuilder>(controller, view.root.get());
    view.builder->SetGuiDebugFlags(debugFlags);
    const auto start = std::chrono::steady_clock::now();
    view.built = view.builder->BuildUI(guiFile, "", false);
    view.buildMs = MillisecondsSince(start);
    view.lastError = view.builder->GetLastError();
    return view;
}

std::size_t CountComponents(const BuiltView& view)
{
    return view.builder->GetContext().mComponents.size();
}

Rendering RenderAt(BuiltView& view, const UI::ResolutionEntry& resolution)
{
    Rendering result;
    auto start = std::chrono::steady_clock::now();
    view.builder->SetResolution(resolution);
    result.resolutionMs = MillisecondsSince(start);
    UI::SmartComponent& root = *view.root;
    result.image = juce::Image(juce::Image::ARGB, std::max(1, root.getWidth()), std::max(1, root.getHeight()), true,
                               juce::SoftwareImageType());
    start = std::chrono::steady_clock::now();
    {
        juce::Graphics g(result.image);
        root.paintEntireComponent(g, true);
    }
    result.paintMs = MillisecondsSince(start);
    return result;
}

Comparison Compare(const juce::Image& actual, const juce::Image& approved, int levelTolerance)
{
    Comparison result;
    result.sameSize = actual.getWidth() == approved.getWidth() && actual.getHeight() == approved.getHeight();
    if (!result.sameSize)
        return result;
    const int w = actual.getWidth();
    const int h = actual.getHeight();
    result.totalPixels = static_cast<std::int64_t>(w) * h;
    result.difference = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    const juce::Image::BitmapData a(actual, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(approved, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData d(result.difference, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::Colour p = a.getPixelColour(x, y);
            const juce::Colour q = b.getPixelColour(x, y);
            const int diff = std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                                       std::abs(p.getBlue() - q.getBlue()), std::abs(p.getAlpha() - q.getAlpha())});
            result.maxDifference = std::max(result.maxDifference, diff);
            if (diff > levelTolerance)
            {
                ++result.differingPixels;
                d.setPixelColour(x, y, juce::Colours::red);
            }
            else
                d.setPixelColour(x, y, q.withMultipliedBrightness(0.35f).withAlpha(static_cast<juce::uint8>(255)));
        }
    return result;
}

bool WritePng(const juce::Image& image, const std::string& path)
{
    const juce::File file{juce::String(path)};
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

juce::Image ReadPng(const std::string& path)
{
    const juce::File file{juce::String(path)};
    if (!file.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

} // namespace Velquin::GuiRender
