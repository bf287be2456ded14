// The product's GUI files built against the product's own controller: every file builds with strict
// parameters at each of its resolutions, which follow the "GUI Size" items; every parameter a user sees
// has its controls; every image the files name exists for every skin and size.
#include "GuiRender.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Midi/GUI/ParamMidiAssignDialog.h"
#include "jucevelquinlib/src/widgets/MessageManager.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "jucevelquinlib/src/widgets/Tooltip.h"
#include "jucevelquinlib/src/widgets/VuMeterPeakDisplay.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PluginMessageThread.h"
#include "zelk/src/controller/ZelkController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

namespace fs = std::filesystem;
using JuceVelquinLib::DeclarativeUI::UIBuilder;

// The resources as the bundle installs them (fonts included).
const std::string kResources = VELQUIN_BUNDLE_RESOURCES;
// These paths are relative to kResources, and the tests join the two with a slash. The main view
// comes first; several tests also spell out its name, so renaming it means changing those places
// as well.
const std::vector<std::string> kGuiFiles = {"TESSARIN-Q_gui.xml", "gui_xml/gui-miniview-generated.xml",
                                            "gui_xml/gui-miniview-2-generated.xml",
                                            "gui_xml/gui-miniview-3-generated.xml"};
// The parameters a user sees in the main view and the tags that show them, once each (the macros'
// destinations are chosen elsewhere).
const std::vector<std::pair<std::string, std::set<std::string>>> kUserParameters = {
    {"LFO_Rate", {"softknob", "textslider"}}, {"LFO_Waveform", {"combobox", "circularbutton"}},
    {"Depth", {"softknob", "textslider"}},    {"Mix", {"softknob", "textslider"}},
    {"Feedback", {"softbar", "textslider"}},  {"Macro1", {"softknob", "textslider"}},
    {"Macro2", {"softknob", "textslider"}},   {"Macro1_Name", {"textbox"}},
    {"Macro2_Name", {"textbox"}}};

// One controller for the suite: a second controller of the product in the same process refuses its actions
// file (its reseter finds the source parameter continuous), which is the controller's business, not the GUI's.
class ProductGuiTest : public ::testing::Test
{
protected:
    // The order counts: the home directory, the engine file and the resources folder are in place
    // before the controller is created and initialised. A failed initialisation is only recorded
    // in sReady here, and SetUp turns it into a failure of each test.
    static void SetUpTestSuite()
    {
        sEnv = new TestEnv;
        const std::string engines = sEnv->MakeDir("home/.local/share/Velquin/Engines");
        // copy_file throws if the source is missing or the target already exists, so this needs a
        // home directory without an engine in it.
        fs::copy_file(VELQUIN_ENGINE_PATH, engines + "/TessarinQEngine.so");
        Resources::Instance().SetResourcesFolder(kResources);
        sController = new Zelk::ZelkController;
        sController->SetDescriptionFiles("TESSARIN-Q");
        sReady = sController->initialize(nullptr) == Steinberg::kResultOk;
    }
    static void TearDownTestSuite()
    {
        // terminate is called only on a controller that reports itself ready, while release runs
        // in both cases: it gives back the reference that came with new, as VST3 objects are
        // counted rather than deleted. The environment goes last, after the controller that was
        // started inside it.
        if (sController->IsReady())
            sController->terminate();
        sController->release();
        Resources::Instance().SetResourcesFolder(std::string());
        delete sEnv;
    }
    // A fatal failure in SetUp makes googletest skip the test body, so no body runs against a
    // controller that did not initialise.
    void SetUp() override { ASSERT_TRUE(sReady); }

    // Looks the name up in slot 0 and joins slot and in-slot id into the global id that the
    // controller's calls take. An unknown name gives -1, which the tests compare with before they
    // trust the id.
    static std::int32_t IdOf(const std::string& name)
    {
        std::int32_t inSlotId = -1;
        if (!sController->GetParamDescProxy().GetParamIdFromName(0, name, inSlotId))
            return -1;
        return static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(inSlotId)));
    }

    static inline TestEnv* sEnv = nullptr;
    static inline WrapperLib::BaseController* sController = nullptr;
    static inline bool sReady = false;
};

// Elements of a GUI file by tag, each as its attributes.
std::multimap<std::string, std::map<std::string, std::string>> ElementsOf(const std::string& path)
{
    // A multimap keeps every element of a tag that occurs more than once, which the counting of
    // controls per parameter relies on.
    std::multimap<std::string, std::map<std::string, std::string>> elements;
    const std::unique_ptr<juce::XmlElement> root = juce::parseXML(juce::File(juce::String(path)));
    // A missing or malformed file gives an empty result instead of a failure, so a caller sees it
    // only through what it then fails to find.
    if (root == nullptr)
        return elements;
    std::vector<const juce::XmlElement*> pending = {root.get()};
    // Walks the tree with an explicit stack instead of recursion. The last child pushed is visited
    // first: a root with children A and B is read as root, B, A. Elements of one tag therefore do
    // not come out in document order, and callers must not depend on it.
    while (!pending.empty())
    {
        const juce::XmlElement* element = pending.back();
        pending.pop_back();
        std::map<std::string, std::string> attributes;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            attributes[element->getAttributeName(i).toStdString()] = element->getAttributeValue(i).toStdString();
        elements.emplace(element->getTagName().toStdString(), attributes);
        for (const juce::XmlElement* child : element->getChildIterator())
            pending.push_back(child);
    }
    return elements;
}

TEST_F(ProductGuiTest, EveryFileBuildsAtEveryResolutionAndTheSizeParameterFollows)
{
    WrapperLib::ScopedMessageThreadAccess access;
    const std::int32_t guiSize = IdOf("GUI Size");
    ASSERT_NE(guiSize, -1);
    const std::vector<std::string> items =
        sController->GetParamDescProxy().GetDescriptorFromParamId(static_cast<std::uint32_t>(guiSize)).GetItems().mItemNames;
    // Fatal on a mismatch, because the loop below reads items by the resolution's index and
    // divides by items.size() - 1, which is 2 for these three names.
    ASSERT_EQ(items, (std::vector<std::string>{"80%", "100%", "125%"}));
    for (const std::string& file : kGuiFiles)
    {
        SCOPED_TRACE(file);
        GuiRender::BuiltView view =
            GuiRender::BuildView(*sController, kResources + "/" + file, UIBuilder::kDebugStrictParameters);
        ASSERT_TRUE(view.built) << view.lastError;
        EXPECT_EQ(view.lastError, "");
        const auto resolutions = view.builder->GetResolutions();
        // The counts must agree before items[i] is read with an index that runs over the
        // resolutions.
        ASSERT_EQ(resolutions.size(), items.size());
        for (std::size_t i = 0; i < resolutions.size(); ++i)
        {
            EXPECT_EQ(resolutions[i].name, items[i]);
            const GuiRender::Rendering rendering = GuiRender::RenderAt(view, resolutions[i]);
            EXPECT_EQ(rendering.image.getWidth(), resolutions[i].width);
            EXPECT_EQ(rendering.image.getHeight(), resolutions[i].height);
            // Nothing in this test sets the parameter, so the value has to follow from rendering
            // at the resolution. A list parameter is normalised as index / (count - 1): the three
            // sizes give 0, 0.5 and 1.
            EXPECT_FLOAT_EQ(sController->GetParamFloat(static_cast<std::uint32_t>(guiSize)),
                            static_cast<float>(i) / static_cast<float>(items.size() - 1));
            // Each width is the largest one scaled by the resolution's percentage.
            const double percent = std::stod(resolutions[i].name) / std::stod(resolutions.back().name);
            // stod stops at the percent sign, so "80%" against "125%" gives 80 / 125 = 0.64, and a
            // largest width of 1000 would call for 640. The tolerance of one pixel leaves room for
            // rounding to whole pixels. The last resolution must stay the largest for this to
            // hold.
            EXPECT_NEAR(resolutions[i].width, resolutions.back().width * percent, 1.0);
            EXPECT_NEAR(resolutions[i].height, resolutions.back().height * percent, 1.0);
        }
    }
}

// Works in two passes: first every "param" attribute in all the files must name a parameter of the
// controller, then the main view alone is searched for the tags that show each user parameter.
TEST_F(ProductGuiTest, EveryNamedParameterExistsAndEachUserParameterHasItsControls)
{
    for (const std::string& file : kGuiFiles)
        for (const auto& [tag, attributes] : ElementsOf(kResources + "/" + file))
        {
            const auto param = attributes.find("param");
            if (param != attributes.end())
            {
                EXPECT_NE(IdOf(param->second), -1) << file << ": " << tag << " names " << param->second;
            }
        }
    const auto main = ElementsOf(kResources + "/TESSARIN-Q_gui.xml");
    for (const auto& [name, expected] : kUserParameters)
    {
        SCOPED_TRACE(name);
        // A multiset, so that a control placed twice counts as 2 and fails. LFO_Rate needs exactly
        // one softknob and exactly one textslider; a tag outside the expected set is not checked.
        std::multiset<std::string> tags;
        for (const auto& [tag, attributes] : main)
        {
            const auto param = attributes.find("param");
            if (param != attributes.end() && param->second == name)
                tags.insert(tag);
        }
        for (const std::string& tag : expected)
        {
            EXPECT_EQ(tags.count(tag), 1u) << tag;
        }
    }
}

TEST_F(ProductGuiTest, EveryImageExistsForEverySkinAndSize)
{
    // The names the shared constants and the main view's own give, with the skins of the look and feel and
    // the resolution names; a name ending in '_' is a button's four looks.
    std::vector<std::string> images;
    // Collects the values of the "string" elements whose name starts with IMG_; rfind with
    // position 0 is a prefix test. The tag is compared first, so the "name" attribute is demanded
    // only of string elements, where at() throws if it is absent.
    for (const std::string file : {"gui_xml/tessarin-common.xml", "TESSARIN-Q_gui.xml"})
        for (const auto& [tag, attributes] : ElementsOf(kResources + "/" + file))
            if (tag == "string" && attributes.at("name").rfind("IMG_", 0) == 0)
                images.push_back(attributes.at("value"));
    // The exact count keeps the file checks below from passing on a shortened list. Adding or
    // removing an image constant means changing this number too.
    ASSERT_EQ(images.size(), 7u);
    std::set<std::string> skins;
    for (const auto& [tag, attributes] : ElementsOf(kResources + "/TESSARIN-Q_gui.xml"))
        if (tag == "skin")
            skins.insert(attributes.at("name"));
    ASSERT_EQ(skins, (std::set<std::string>{"dark", "light"}));
    // Replaces the first occurrence only, in a copy of the text. The macro must be present:
    // otherwise find returns npos and replace throws out_of_range, so each image value has to
    // contain both __SKIN__ and __SIZE__.
    const auto replace = [](std::string text, const std::string& macro, const std::string& value) {
        return text.replace(text.find(macro), macro.size(), value);
    };
    for (const std::string& skin : skins)
        for (const std::string size : {"80%", "100%", "125%"})
            for (const std::string& image : images)
            {
                // For the skin "dark" and the size "80%", a value such as
                // a/__SKIN__/__SIZE__/b.png becomes a/dark/80%/b.png below the resources folder.
                std::string path = kResources + "/" + replace(replace(image, "__SKIN__", skin), "__SIZE__", size);
                if (path.back() == '_')
                {
                    // A path ending in "b_" stands for b_Off.png, b_On.png, b_HoverOff.png and
                    // b_HoverOn.png. The bare path is no file itself, hence the continue after the
                    // loop.
                    for (const std::string look : {"Off", "On", "HoverOff", "HoverOn"})
                        EXPECT_TRUE(fs::exists(path + look + ".png")) << path << look;
                    continue;
                }
                EXPECT_TRUE(fs::exists(path)) << path;
            }
}

// ---- Texts that fit ----

using JuceVelquinLib::DeclarativeUI::SmartComponent;

// A text as a window shows it: where it is drawn, the box it must fit in, and how wide it is.
struct ShownText
{
    // Not owned: it points into the view's component tree, so a ShownText must not outlive that
    // view.
    const juce::Component* component = nullptr;
    std::string text;
    float width = 0.0f;           // the laid-out text, as the component draws it
    juce::Rectangle<int> box;     // the room the component gives it, in its own pixels
    juce::Rectangle<int> extent;  // what of the component's bounds the text takes (its parent's pixels)
    bool elided = false;          // the component ends a longer text with "..."
};

// Gives the names from the topmost ancestor down, joined by slashes, such as Root/Panel/Knob, so
// that a fault message leads to the component in the tree.
std::string PathOf(const juce::Component& component)
{
    std::string path = component.getName().toStdString();
    for (const juce::Component* parent = component.getParentComponent(); parent != nullptr;
         parent = parent->getParentComponent())
        path = parent->getName().toStdString() + "/" + path;
    return path;
}

// The drawn line of a component's text and the room it has.
std::optional<ShownText> TextOf(const juce::Component& component)
{
    // The kinds are told apart by cast, and within the SmartComponent branch the text box has to
    // be tested before the general case, since it is one too and would otherwise be measured like
    // a fixed text. No result means there is nothing to check: no text, text not displayed, or a
    // component of another kind.
    ShownText shown;
    shown.component = &component;
    juce::Font font;
    juce::Justification justification = juce::Justification::centred;
    if (const auto* label = dynamic_cast<const juce::Label*>(&component))
    {
        if (label->getText().isEmpty())
            return std::nullopt;
        shown.text = label->getText().toStdString();
        // The look and feel is asked for the font because it decides what a label is drawn with,
        // which need not be the label's own font. Its function takes a non-const Label, hence the
        // const_cast.
        font = label->getLookAndFeel().getLabelFont(const_cast<juce::Label&>(*label));
        shown.box = label->getBorderSize().subtractedFrom(label->getLocalBounds());
        justification = label->getJustificationType();
    }
    else if (const auto* smart = dynamic_cast<const SmartComponent*>(&component))
    {
        // Text boxes scroll what is typed; their frame still counts where it lies.
        if (const auto* box = dynamic_cast<const JuceVelquinLib::TextBox*>(smart))
        {
            // A text box returns early with width 0 and its full bounds as extent. Marked as
            // elided, it is exempt from the width check unless its name is in the `whole` set, but
            // its frame still takes part in the overlap check.
            shown.text = box->GetShownText();
            shown.box = component.getLocalBounds();
            shown.extent = component.getBounds();
            shown.elided = true;
            if (shown.text.empty())
                return std::nullopt;
            return shown;
        }
        if (smart->GetText().empty() || !smart->GetAttribute("text-display").ToBool())
            return std::nullopt;
        // The measurement below takes the text as one line, so its width would say nothing about a
        // text laid out in another way.
        if (smart->GetAttribute("text-multiline").ToBool() || smart->GetAttribute("text-fitted").ToBool())
            return std::nullopt;
        shown.text = smart->GetDrawnLine().toStdString();
        font = smart->GetEffectiveFont();
        shown.box = smart->GetTextArea();
        shown.elided = smart->GetEllipsize();
        justification = juce::Justification(smart->GetAttribute("text-justify").ToInt());
    }
    else
        return std::nullopt;
    // The text is held as UTF-8, which has to be stated: juce::String's plain constructor from
    // char* expects ASCII, and a name with other characters would be measured wrongly.
    shown.width = font.getStringWidthFloat(juce::String::fromUTF8(shown.text.c_str()));
    // Rounds the text up to whole pixels and places it in the box as the justification says. A
    // text 40.3 px wide becomes 41, and centred in a box 100 wide it starts at (100 - 41) / 2 =
    // 29.
    const juce::Rectangle<int> drawn =
        justification.appliedToRectangle(juce::Rectangle<int>(static_cast<int>(std::ceil(shown.width)),
                                                              static_cast<int>(std::ceil(font.getHeight()))),
                                         shown.box);
    // Cuts off what lies outside the component, then moves the rectangle into the parent's
    // coordinates so that siblings can be compared. A text starting at 29 in a component at x =
    // 200 has its extent start at 229.
    shown.extent = drawn.getIntersection(component.getLocalBounds()).translated(component.getX(), component.getY());
    return shown;
}

// Every text of the tree, hidden windows and popups included (their own contents as they show them).
void CollectTexts(const juce::Component& component, std::vector<ShownText>& texts)
{
    if (auto shown = TextOf(component))
        texts.push_back(*shown);
    if (dynamic_cast<const JuceVelquinLib::TextBox*>(&component) != nullptr)
        return; // its editor is the box itself
    for (const juce::Component* child : component.getChildren())
        CollectTexts(*child, texts);
}

// What is wrong with the texts of one laid-out tree: a text wider than its box that is not elided (or is one
// of the `whole` components, whose contents must show whole), and two
// texts of one parent, both shown, whose boxes overlap (labels of a fixed layout: whose drawn texts overlap).
std::vector<std::string> TextFaults(const juce::Component& root, const std::set<std::string>& whole)
{
    std::vector<ShownText> texts;
    CollectTexts(root, texts);
    // An elided text may be too wide unless its component is named in `whole`. For the others the
    // limit is the box plus one pixel: in a box of 100, a width of 101.0 passes and 101.2 is a
    // fault.
    std::vector<std::string> faults;
    // JUCE draws a line's last glyph while it ends within a pixel of the box.
    for (const ShownText& shown : texts)
        if ((!shown.elided || whole.count(shown.component->getName().toStdString()) != 0) &&
            shown.width > static_cast<float>(shown.box.getWidth()) + 1.0f)
            faults.push_back(PathOf(*shown.component) + ": \"" + shown.text + "\" is " +
                             std::to_string(shown.width) + " px wide in " + std::to_string(shown.box.getWidth()));
    // Starting j at i + 1 looks at each pair once and does not compare a text with itself.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
        {
            const juce::Component& a = *texts[i].component;
            const juce::Component& b = *texts[j].component;
            // Only siblings are compared, because their rectangles are in the pixels of the same
            // parent. isVisible reads a component's own flag, not its ancestors', so two visible
            // siblings inside a closed popup are still checked against each other.
            if (a.getParentComponent() != b.getParentComponent() || !a.isVisible() || !b.isVisible())
                continue;
            // The bounds of labels may overlap harmlessly when the drawn texts stay apart, so for
            // labels the text's extent is used instead of the component's bounds. Rectangles that
            // merely share an edge do not intersect.
            const bool fixed = dynamic_cast<const juce::Label*>(&a) != nullptr;
            const juce::Rectangle<int> first = fixed ? texts[i].extent : a.getBounds();
            const juce::Rectangle<int> second = fixed ? texts[j].extent : b.getBounds();
            if (first.intersects(second))
                faults.push_back(PathOf(a) + " " + first.toString().toStdString() + " overlaps " + PathOf(b) + " " +
                                 second.toString().toStdString());
        }
    return faults;
}

TEST_F(ProductGuiTest, EveryTextFitsItsBoxAndNoneOverlapsAnotherAtEverySizeWithItsLongestContents)
{
    WrapperLib::ScopedMessageThreadAccess access;
    const auto set = [](const std::string& name, float value) {
        sController->SetParamValue(WrapperLib::kOriginEdit, static_cast<std::uint32_t>(IdOf(name)), ParamValue(value));
    };
    // The longest values each control shows: every user parameter at its ends and in between; the peaks at
    // the meters' floor, in between and clipping.
    struct Contents
    {
        float value;
        float level;
    };
    // Each pair is applied as a whole, so every file is measured three times at each of its
    // resolutions.
    const Contents contents[] = {{0.0f, 0.00001f}, {1.0f, 1.0f}, {0.37f, 0.000851f}};
    for (const std::string& file : kGuiFiles)
    {
        SCOPED_TRACE(file);
        GuiRender::BuiltView view =
            GuiRender::BuildView(*sController, kResources + "/" + file, UIBuilder::kDebugStrictParameters);
        ASSERT_TRUE(view.built) << view.lastError;
        // Filled in by hand so that its labels hold texts to measure, since the collection goes
        // into hidden windows too. A file without this dialog is skipped by the null cast.
        if (auto* dialog = dynamic_cast<JuceVelquinLib::ParamMidiAssignDialog*>(view.builder->GetMidiAssignDialog()))
        {
            dialog->mParamId = IdOf("LFO_Waveform");
            dialog->UpdateFromAssignment();
        }
        for (const auto& resolution : view.builder->GetResolutions())
            for (const Contents& c : contents)
            {
                SCOPED_TRACE(resolution.name + " at " + std::to_string(c.value));
                // The macro names are left out: their control is a text box, whose text is not
                // measured against its box.
                for (const auto& [name, tags] : kUserParameters)
                    if (name.find("_Name") == std::string::npos)
                        set(name, c.value);
                set("InputLevel", c.level);
                set("OutputLevel", c.level);
                // The order matters: values first, then the refresh, then the layout at this
                // resolution, then the peak displays, and only after that the measuring. Measuring
                // earlier would judge texts or boxes left over from the previous pass.
                sController->RefreshSlotParams(0, 0);
                view.builder->SetResolution(resolution);
                const auto& components = view.builder->GetContext().mComponents;
                for (const auto& entry : components)
                    if (auto* peak = dynamic_cast<JuceVelquinLib::VuMeterPeakDisplay*>(entry.second))
                        peak->RefreshFromMax();
                // The set a learn makes current shows whole; a longer name ends with "...".
                SmartComponent* midiSet = view.builder->GetContext().FindComponent("Toolbar_MidiConfig_ConfigName");
                // Not each file needs to have this component. Where it exists, its text is
                // replaced so that the check covers this exact string, and being in the `whole`
                // set it must fit although the component elides.
                if (midiSet != nullptr)
                {
                    midiSet->SetText("Currently Used");
                    EXPECT_TRUE(midiSet->GetEllipsize());
                }
                // ADD_FAILURE does not stop the test, so one run lists all the faults of all
                // files, sizes and contents.
                for (const std::string& fault : TextFaults(*view.root, {"Toolbar_MidiConfig_ConfigName"}))
                    ADD_FAILURE() << fault;
            }
    }
}

TEST_F(ProductGuiTest, TheLearnDialogNamesTheParameterAsTheHostDoesAndOpensBesideEachLearnableControl)
{
    WrapperLib::ScopedMessageThreadAccess access;
    GuiRender::BuiltView view =
        GuiRender::BuildView(*sController, kResources + "/TESSARIN-Q_gui.xml", UIBuilder::kDebugStrictParameters);
    ASSERT_TRUE(view.built) << view.lastError;
    auto* dialog = dynamic_cast<JuceVelquinLib::ParamMidiAssignDialog*>(view.builder->GetMidiAssignDialog());
    ASSERT_NE(dialog, nullptr);
    // Pairs a control's name in the GUI file with the title the dialog must show. Two controls of
    // one parameter are listed separately, as the dialog has to find room beside each of them.
    const std::pair<const char*, const char*> controls[] = {
        {"RateKnob", "LFO Rate"},   {"RateValue", "LFO Rate"}, {"WaveformCombo", "LFO Waveform"},
        {"WaveformStep", "LFO Waveform"}, {"DepthKnob", "Depth"}, {"DepthValue", "Depth"},
        {"MixKnob", "Mix"},         {"MixValue", "Mix"}};
    for (const auto& resolution : view.builder->GetResolutions())
    {
        view.builder->SetResolution(resolution);
        for (const auto& [name, title] : controls)
        {
            SCOPED_TRACE(resolution.name + " " + name);
            SmartComponent* control = view.builder->GetContext().FindComponent(name);
            ASSERT_NE(control, nullptr);
            const auto* bound = dynamic_cast<JuceVelquinLib::DeclarativeUI::IViewControlled*>(control);
            ASSERT_NE(bound, nullptr);
            // Created inside the loop and before the dialog is touched, so that the last check of
            // this pass concerns the placement beside this control.
            LogCapture log("gui error\n");
            // Turns the shown title back into the parameter's name: "LFO Rate" becomes "LFO_Rate",
            // while "Depth" and "Mix" are the same in both. The titles are C strings, so they are
            // wrapped in std::string to compare characters instead of pointers.
            dialog->mParamId = IdOf(std::string(title) == "LFO Rate"       ? "LFO_Rate"
                                    : std::string(title) == "LFO Waveform" ? "LFO_Waveform"
                                                                           : title);
            dialog->UpdateFromAssignment();
            dialog->PlaceNextToComponent(*control);
            EXPECT_EQ(dialog->GetParamNameLabel().getText().toStdString(), title);
            // Dialog and control may have different parents, so both rectangles are converted to
            // the root's coordinates before they are compared.
            const juce::Rectangle<int> placed = view.root->getLocalArea(dialog, dialog->getLocalBounds());
            const juce::Rectangle<int> beside = view.root->getLocalArea(control, control->getLocalBounds());
            EXPECT_TRUE(view.root->getLocalBounds().contains(placed)) << placed.toString();
            EXPECT_FALSE(placed.intersects(beside)) << placed.toString() << " over " << beside.toString();
            EXPECT_FALSE(log.Contains("PlaceNextToComponent"));
        }
    }
}

// Checks the component and its ancestors up to the root, whose own flag is ignored. JUCE's
// isShowing would not do here, as it also requires the tree to be in a window on the desktop.
bool ShownInView(const juce::Component& component, const juce::Component& root)
{
    for (const juce::Component* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

TEST_F(ProductGuiTest, AValueBubbleCoversNoControlBesideTheOneItDescribes)
{
    WrapperLib::ScopedMessageThreadAccess access;
    GuiRender::BuiltView view =
        GuiRender::BuildView(*sController, kResources + "/TESSARIN-Q_gui.xml", UIBuilder::kDebugStrictParameters);
    ASSERT_TRUE(view.built) << view.lastError;
    auto* area = dynamic_cast<JuceVelquinLib::MessageManager*>(
        &view.builder->GetContext().mMessageManager->GetMessageComponent());
    ASSERT_NE(area, nullptr);
    SmartComponent* advanced = view.builder->GetContext().FindComponent("AdvancedPanel");
    ASSERT_NE(advanced, nullptr);
    // The first start's invitation, open in this fresh home, is answered.
    if (SmartComponent* invitation = view.builder->GetContext().FindComponent("First Start MessagePopup"))
        invitation->setVisible(false);
    // Counts the bubbles examined, so that the test cannot pass merely because the filters below
    // let no widget through.
    std::size_t bubbles = 0;
    for (const auto& resolution : view.builder->GetResolutions())
        for (const bool advancedOpen : {false, true})
        {
            SCOPED_TRACE(resolution.name + (advancedOpen ? " with ADVANCED open" : ""));
            view.builder->SetResolution(resolution);
            advanced->setVisible(advancedOpen);
            // Gathered anew for each size and panel state, because opening the panel changes which
            // controls are visible.
            std::vector<const SmartComponent*> controls;
            for (const auto& entry : view.builder->GetContext().mComponents)
            {
                // A control: what takes clicks and holds no other component (a container's empty area is
                // no control).
                const SmartComponent* c = entry.second;
                bool clicks = false;
                bool children = false;
                c->getInterceptsMouseClicks(clicks, children);
                // Only SmartComponent children make a container; a control that holds a plain JUCE
                // child still counts as a leaf.
                const bool leaf = std::none_of(c->getChildren().begin(), c->getChildren().end(),
                                               [](const juce::Component* child) {
                                                   return dynamic_cast<const SmartComponent*>(child) != nullptr;
                                               });
                if (clicks && leaf && ShownInView(*c, *view.root) && c != view.root.get())
                    controls.push_back(c);
            }
            for (const auto& entry : view.builder->GetContext().mComponents)
            {
                SmartComponent* widget = entry.second;
                auto* bound = dynamic_cast<JuceVelquinLib::DeclarativeUI::IViewControlled*>(widget);
                if (bound == nullptr || !bound->GetTooltipPopup() || !ShownInView(*widget, *view.root))
                    continue;
                // The open advanced window lies over the editor: the pointer reaches no widget it covers.
                if (advancedOpen && !advanced->isParentOf(widget)
                    && view.root->getLocalArea(advanced, advanced->getLocalBounds())
                           .intersects(view.root->getLocalArea(widget, widget->getLocalBounds())))
                    continue;
                // Reached only by widgets that have a tooltip popup, are visible and are not
                // covered by the open panel.
                ++bubbles;
                // The bubble with the widest value it shows: its parameter at its ends and in between.
                juce::Rectangle<int> bubble;
                for (const float value : {0.0f, 0.37f, 1.0f})
                {
                    const std::int32_t id = bound->GetParameterController(-1)->GetParamId();
                    // The old value is put back as soon as the entries are taken: the controller
                    // is shared by the whole suite, and a value left behind would carry over into
                    // other widgets and tests.
                    const float before = sController->GetParamFloat(static_cast<std::uint32_t>(id));
                    sController->SetParamValue(WrapperLib::kOriginEdit, static_cast<std::uint32_t>(id),
                                               ParamValue(value));
                    std::vector<JuceVelquinLib::DeclarativeUI::TooltipEntry> entries;
                    bound->AddTooltipEntries(entries);
                    sController->SetParamValue(WrapperLib::kOriginEdit, static_cast<std::uint32_t>(id),
                                               ParamValue(before));
                    // Brings the bubble up directly instead of by hovering. The anchor is set
                    // before the entries are shown, the bounds are read while the bubble is up,
                    // and it is hidden again before the next value.
                    area->SetPopupArmed(true);
                    area->StopPopupDelay();
                    area->SetPopupAnchor(widget);
                    area->ShowPopupEntries(entries);
                    // Keeps the widest of the three bubbles. The rectangle starts empty with width
                    // 0, so it is still empty afterwards only if no bubble had a width, which the
                    // assertion below catches.
                    if (area->GetPopup().getWidth() > bubble.getWidth())
                        bubble = area->GetPopup().getBounds();
                    area->HideNotification();
                }
                ASSERT_FALSE(bubble.isEmpty()) << widget->getName();
                for (const SmartComponent* control : controls)
                {
                    // The widget itself, its containers and its own parts are exempt: a bubble may
                    // lie over what it describes.
                    if (control == widget || control->isParentOf(widget) || widget->isParentOf(control))
                        continue;
                    const juce::Rectangle<int> at = view.root->getLocalArea(control, control->getLocalBounds());
                    EXPECT_FALSE(bubble.intersects(at)) << widget->getName() << "'s bubble " << bubble.toString()
                                                        << " covers " << control->getName() << " " << at.toString();
                }
            }
        }
    advanced->setVisible(false);
    EXPECT_GT(bubbles, 0u);
}

TEST_F(ProductGuiTest, ABrokenFileReportsTheBuildersErrorAndStillRenders)
{
    WrapperLib::ScopedMessageThreadAccess access;
    // The file is well-formed XML with a resolution but without the components node, so the build
    // fails after there is already a size to render at.
    const std::string path = sEnv->WriteFile("broken_gui.xml", R"(<rootnode><resolutions>
        <resolution name="100%" w="300" h="200"/></resolutions></rootnode>)");
    GuiRender::BuiltView view = GuiRender::BuildView(*sController, path, UIBuilder::kDebugStrictParameters);
    EXPECT_FALSE(view.built);
    // A prefix test: the message must start with this text and may go on with more detail.
    EXPECT_EQ(view.lastError.rfind("[XML] Error on parse file " + path + " : Node (components) required not defined", 0),
              0u)
        << view.lastError;
    EXPECT_EQ(GuiRender::CountComponents(view), 1u); // the root alone
    // The resolution from the broken file must still be available; at(0) throws if the builder
    // kept none.
    const GuiRender::Rendering rendering = GuiRender::RenderAt(view, view.builder->GetResolutions().at(0));
    EXPECT_EQ(rendering.image.getWidth(), 300);
    EXPECT_EQ(rendering.image.getHeight(), 200);
}

// A plain TEST without the fixture, since comparing images needs no controller or resources.
TEST(GuiRenderCompare, CountsPixelsBeyondTheLevelToleranceAndMarksThem)
{
    juce::Image approved(juce::Image::ARGB, 8, 4, true, juce::SoftwareImageType());
    approved.clear(approved.getBounds(), juce::Colour(0xFF102030));
    // juce::Image shares its pixels when copied by assignment, so without createCopy the two
    // changes below would alter the approved image as well and no difference would be left.
    juce::Image actual = approved.createCopy();
    // Adding 10 to the ARGB number changes blue alone, from 0x30 to 0x3A, without a carry into
    // green.
    actual.setPixelAt(1, 1, juce::Colour(0xFF102030 + 10)); // within 16 levels
    actual.setPixelAt(2, 3, juce::Colour(0xFF1020F0));      // far off
    const GuiRender::Comparison same = GuiRender::Compare(approved, approved, 0);
    EXPECT_TRUE(same.sameSize);
    EXPECT_EQ(same.differingPixels, 0);
    const GuiRender::Comparison near = GuiRender::Compare(actual, approved, 16);
    // 8 by 4 pixels make 32. The blue levels differ by 10 and by 0xF0 - 0x30 = 192, so a tolerance
    // of 16 leaves one differing pixel, while a tolerance of 0 counts both.
    EXPECT_EQ(near.totalPixels, 32);
    EXPECT_EQ(near.differingPixels, 1);
    EXPECT_EQ(near.maxDifference, 0xF0 - 0x30);
    EXPECT_EQ(near.difference.getPixelAt(2, 3), juce::Colours::red);
    EXPECT_NE(near.difference.getPixelAt(1, 1), juce::Colours::red);
    EXPECT_EQ(GuiRender::Compare(actual, approved, 0).differingPixels, 2);
    // Differs from the approved image in height only, 3 rows against 4, which must be enough to
    // report different sizes.
    const juce::Image smaller(juce::Image::ARGB, 8, 3, true, juce::SoftwareImageType());
    EXPECT_FALSE(GuiRender::Compare(smaller, approved, 16).sameSize);
}

} // namespace
} // namespace Velquin::Testing
