// The UI builder on GUI XML fixtures: section order, constants and their conflicts, resolutions against the
// GUI size parameter, styles and inheritance, component trees, included files and the refusal of files
// that include themselves, the factory's tag hash and the widget registry it makes registered classes from.
#include "BindingTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/ALookAndFeel.h"
#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/WidgetRegistry.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Velquin::Testing {
namespace {

using UI::SmartComponent;
using UI::UIBuilder;

// Ties the builder to a TestParamTable: parameter names are looked up in a map the test fills, and
// controllers read the table directly.
class TestBuilder : public UIBuilder
{
public:
    // The slot tells the views apart: the tests use 0 for the main view and 1 for a secondary one.
    TestBuilder(SmartComponent* root, TestParamTable& table, std::uint32_t slot = 0)
        : UIBuilder(nullptr, nullptr, root, slot), mTable(table)
    {
    }
    UI::IParameterController* CreateParameterController(std::int32_t paramId, juce::Component*,
                                                        UI::IViewControlled* view) override
    {
        return new TestController(mTable, paramId, view);
    }
    void RebindParameterController(UI::IParameterController* controller, std::int32_t paramId) override
    {
        // The cast holds because CreateParameterController above makes nothing but TestController
        // objects.
        static_cast<TestController*>(controller)->Rebind(paramId);
    }
    std::int32_t FindParameterForComponent(const std::string&, const std::string& name, bool& internal) override
    {
        // Reports each parameter as not internal, and gives -1 for a name the map does not know.
        // The component's name plays no part.
        internal = false;
        const auto found = mNames.find(name);
        return found == mNames.end() ? -1 : found->second;
    }
    // Has to be filled before BuildUI, because constants bound to a parameter are resolved during
    // the build.
    std::map<std::string, std::int32_t> mNames;

private:
    TestParamTable& mTable;
};

// Gives each test a root of 800 by 600, a resource folder of its own and an empty parameter table.
// Build writes the text to a file there and runs a new builder on it, which stays in mBuilder for
// the checks.
class UIBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = std::make_unique<SmartComponent>("root");
        // The size that PW and PH stand for in the outermost components section.
        mRoot->setSize(800, 600);
        // File names inside the XML, such as "styles.xml", are relative. This path lets the
        // builder find the files that Write puts there.
        Resources::Instance().AddNewResourcesPath(mEnv.Path("gui") + "/");
    }
    // The builder goes first because it works on the root through a plain pointer. The two
    // singletons go last, after the components, so that a skin or size set by one test does not
    // reach the next.
    void TearDown() override
    {
        mBuilder.reset();
        mRoot.reset();
        JuceVelquinLib::ALookAndFeel::Destroy();
        JuceVelquinLib::VelquinImageManager::Destroy();
    }

    // Writes the file under the fixture's resource folder and gives its path.
    std::string Write(const std::string& name, const std::string& text) { return mEnv.WriteFile("gui/" + name, text); }

    // Builds the text as the main GUI file; the builder stays for inspection.
    bool Build(const std::string& text, std::uint32_t slot = 0)
    {
        const std::string path = Write("main.xml", text);
        // A new builder for every call: context, constants and styles start empty even when a test
        // builds twice. The root and the parameter table are kept between the calls.
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mTable, slot);
        // Copies the names, so a test must fill mParamNames before it calls Build. Later changes
        // do not reach this builder.
        mBuilder->mNames = mParamNames;
        return mBuilder->BuildUI(path, "", false);
    }

    // The last error past "[XML] Error on parse file <path> : ", without the exception's origin.
    std::string Error() const { return BuildErrorText(mBuilder->GetLastError(), "main.xml"); }

    // Gives null when no component carries the title, which several tests use as their check.
    SmartComponent* Find(const std::string& name) const { return mBuilder->GetContext().FindComponent(name); }

    TestEnv mEnv;
    TestParamTable mTable;
    std::map<std::string, std::int32_t> mParamNames;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<TestBuilder> mBuilder;
};

// Reads from disk at each call, so a comparison before and after a save sees the file and not a
// kept copy.
std::string ReadText(const std::string& path)
{
    return juce::File(juce::String(path)).loadFileAsString().toStdString();
}

std::string Gui(const std::string& sections)
{
    return "<rootnode>" + sections + "</rootnode>";
}

// The smallest section that lets a build succeed, since a GUI file without "components" is
// refused. Tests about constants, styles or resolutions append it.
constexpr char kEmptyComponents[] = R"(<components x="0" y="0" w="800" h="600"/>)";

TEST_F(UIBuilderTest, BuildsATreeOfComponentsWithConstantsStylesAndGroups)
{
    // The components stand first and the constants they use last. The build must therefore read
    // the sections in an order of its own and not in that of the file.
    ASSERT_TRUE(Build(Gui(R"(
        <components x="0" y="0" w="800" h="600">
          <smartcomponent title="Panel" predefined-style="panel" x="10" y="MARGIN" w="PW / 2" h="100">
            <label title="Caption" x="0" y="0" w="PW" h="20"/>
            <components>
              <smartcomponentover title="Over" x="0" y="20" w="10" h="10"/>
            </components>
            <params/>
          </smartcomponent>
          <smartcomponentmousegroup title="Group" x="0" y="300" w="100" h="100"/>
          <label title="Styled" predefined-style="panel" x="0" y="0"/>
        </components>
        <predefined-styles>
          <predefined-style title="base" h="50" w="60"/>
          <predefined-style title="panel:base" w="300"/>
        </predefined-styles>
        <constants><double name="MARGIN" value="4 * 5"/><string name="$NAME" value="Caption"/></constants>)")))
        << mBuilder->GetLastError();

    SmartComponent* panel = Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParentComponent(), mRoot.get());
    // MARGIN is 4 * 5 = 20 and PW / 2 is half of the root's 800.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(10, 20, 400, 100)); // own w and h win over the style
    SmartComponent* caption = Find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getParentComponent(), panel);
    // PW is the width of the direct parent, so inside the panel it means 400 and not 800.
    EXPECT_EQ(caption->getWidth(), 400);
    // A nested "components" puts its children into the same parent.
    ASSERT_NE(Find("Over"), nullptr);
    EXPECT_EQ(Find("Over")->getParentComponent(), panel);
    EXPECT_NE(dynamic_cast<UI::SmartComponentOver*>(Find("Over")), nullptr);
    EXPECT_NE(dynamic_cast<UI::SmartComponentMouseGroup*>(Find("Group")), nullptr);
    // Caption and Over. The nested "components" element adds no component of its own, or the count
    // and the parent above would differ.
    EXPECT_EQ(panel->GetOwnedChildCount(), 2u);
    EXPECT_EQ(mBuilder->GetContext().FindComponent(UI::kViewComponentName), mRoot.get());
    // The five titled components and the root, which is registered under its own fixed name.
    EXPECT_EQ(mBuilder->GetContext().mComponents.size(), 6u);
    // The inheriting style: the parent's attributes under its own.
    EXPECT_EQ(Find("Styled")->getBounds(), juce::Rectangle<int>(0, 0, 300, 50));
    // Styles are elements of the documents of the build, released with them.
    EXPECT_TRUE(mBuilder->GetContext().mPredefinedStyles.empty());
}

TEST_F(UIBuilderTest, UnparentedRootGivesItsSizeToTheComponentsSection)
{
    ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="PW" h="PH"><smartcomponent title="A" x="0" y="0" w="PW" h="PH"/></components>)")))
        << mBuilder->GetLastError();
    EXPECT_EQ(Find("A")->getBounds(), juce::Rectangle<int>(0, 0, 800, 600));
}

TEST_F(UIBuilderTest, FileErrorsAreReportedNotThrown)
{
    // Build would write the file first, so the builder is made by hand to try a path where nothing
    // exists.
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mTable);
    const std::string missing = mEnv.Path("gui/none.xml");
    EXPECT_FALSE(mBuilder->BuildUI(missing, "", false));
    EXPECT_EQ(mBuilder->GetLastError(), "[XML] File not existing " + missing);

    EXPECT_FALSE(Build("<rootnode><components></rootnode>"));
    // The text after this beginning comes from the parser, so only the beginning is compared.
    EXPECT_EQ(Error().rfind("Failed to parse file: ", 0), 0u) << Error();

    EXPECT_FALSE(Build("<other/>"));
    EXPECT_EQ(Error(), "Node (rootnode) required not defined ");
}

// One faulty GUI text and its message. The text is what goes between the rootnode tags, and the
// message is compared whole, doubled spaces included.
struct BuildErrorCase
{
    const char* label;
    const char* gui;
    const char* error;
};

// Joins the fixture with a parameter, so each case runs with its own folder, root and builder.
class UIBuilderErrorTest : public UIBuilderTest, public ::testing::WithParamInterface<BuildErrorCase>
{
};

TEST_P(UIBuilderErrorTest, EndsTheBuildWithItsMessage)
{
    EXPECT_FALSE(Build(Gui(GetParam().gui)));
    EXPECT_EQ(Error(), GetParam().error) << mBuilder->GetLastError();
}

// Constant names may not contain one another: W is refused for the built-in PW, red for red1, and
// a name repeated counts as containing itself. Sizes are computed before they are checked against
// the int range, so 3/0 is reported as inf and 0/0 as not a number.
const BuildErrorCase kBuildErrors[] = {
    {"NoComponents", R"(<constants/>)", "Node (components) required not defined "},
    {"DuplicateTitle",
     R"(<components x="0" y="0" w="8" h="6"><smartcomponent title="A" x="0" y="0" w="1" h="1"/>
        <label title="A" x="0" y="0" w="1" h="1"/></components>)",
     "Component A already found."},
    {"MissingTitle",
     R"(<components x="0" y="0" w="8" h="6"><smartcomponent title="Panel" x="0" y="0" w="1" h="1">
        <label x="0" y="0" w="1" h="1"/></smartcomponent></components>)",
     "label: Attribute (title) required not defined. Parent: Panel"},
    {"UnknownTagAtDepth2",
     R"(<components x="0" y="0" w="8" h="6"><smartcomponent title="P" x="0" y="0" w="1" h="1">
        <smartcomponent title="Q" x="0" y="0" w="1" h="1"><Button title="x"/></smartcomponent></smartcomponent>
        </components>)",
     "[XML]         (2) Node not existing Button title = x"},
    {"ConstantContainedInBuiltIn", R"(<constants><double name="W" value="1"/></constants>)",
     "Conflict in constant names (one is a substring of the other): W vs PW "},
    {"StringDeclaredTwice",
     R"(<constants><string name="S1" value="a"/><string name="S1" value="b"/></constants>)",
     "Conflict in constant names (one is a substring of the other): S1 vs S1 "},
    {"ColourConflict",
     R"(<constants><color name="red1" value="FF0000"/><color name="red" value="00FF00"/></constants>)",
     "Conflict in color constant names (one is a substring of the other): red vs red1 "},
    {"NameBeginsWithDigit", R"(<constants><double name="3db" value="1"/></constants>)",
     "Constants can't begin with a '-' or a number: 3db"},
    {"BlockIndexMacro", R"(<constants><string name="MY_BLOCK_IDX" value="1"/></constants>)",
     "Constant MY_BLOCK_IDX conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
    {"StyleParentMissing", R"(<predefined-styles><predefined-style title="big:base"/></predefined-styles>)",
     "Style    base not found in predefined styles so big can't inherits from"},
    {"StyleTwice",
     R"(<predefined-styles><predefined-style title="s"/><predefined-style title="s"/></predefined-styles>)",
     "Style    s already found    in predefined styles"},
    {"StyleSectionUnknownNode", R"(<predefined-styles><style title="s"/></predefined-styles>)",
     "predefined-styles    - Node not existing    style"},
    {"ResolutionWithoutWidth", R"(<resolutions><r name="100%" h="600"/></resolutions>)",
     "Attribute (w) required not defined"},
    {"ResolutionWithoutHeight", R"(<resolutions><r name="100%" w="600"/></resolutions>)",
     "Attribute (h) required not defined"},
    {"ResolutionWithoutName", R"(<resolutions><r w="1" h="1"/></resolutions>)",
     "Attribute (name) required not defined"},
    {"ResolutionWidthInfinite", R"(<resolutions><r name="big" w="3/0" h="1"/></resolutions>)",
     "big: attribute w too big: inf (max 2147483647)"},
    {"ResolutionHeightNotANumber", R"(<resolutions><r name="nan" w="1" h="0/0"/></resolutions>)",
     "nan: attribute h is not a number"},
    {"ResolutionHeightBelowAnInt", R"(<resolutions><r name="low" w="1" h="-3000000000"/></resolutions>)",
     "low: attribute h too small: -3000000000 (min -2147483648)"},
    {"XmlFileComponentWithChild",
     R"(<components x="0" y="0" w="8" h="6"><xmlfile_component title="inc" filename="none.xml"><a/></xmlfile_component></components>)",
     "XML File component inc Should not have children"},
};

// The label becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UIBuilderErrorTest, ::testing::ValuesIn(kBuildErrors),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UIBuilderTest, ConstantsKeepTheirFirstValueAndReadTheSkin)
{
    // The second S1 passes because of ignore-if-exists; without it a repeated name ends the build.
    // C2 takes its value from C1, and the first two of the eight hex digits are the alpha.
    ASSERT_TRUE(Build(Gui(std::string(R"(<constants>
        <string name="S1" value="first"/><string name="S1" value="second" ignore-if-exists="1"/>
        <string name="__SKIN__" value="dark"/><string name="__SKIN" value="x"/>
        <color name="C1" value="80FF0000"/><color name="C2" value="C1"/>
        </constants>)") + kEmptyComponents)))
        << mBuilder->GetLastError();
    const auto& context = mBuilder->GetContext();
    EXPECT_EQ(context.mStringConstants.at("S1"), "first");
    EXPECT_EQ(context.mCurrentSkin, "dark");
    // The name __SKIN__ is taken out of the ordinary constants and sets the current skin. The
    // similar __SKIN has no such meaning and is stored like any other string.
    EXPECT_EQ(context.mStringConstants.count("__SKIN__"), 0u);
    EXPECT_EQ(context.mStringConstants.at("__SKIN"), "x");
    EXPECT_EQ(context.mNamedColours.at("C2"), juce::Colour(0x80FF0000u));
    // The skin also reaches the image manager, a singleton that outlives the builder. TearDown
    // destroys it for that reason.
    EXPECT_EQ(JuceVelquinLib::VelquinImageManager::Instance().GetSkin(), "dark");
}

TEST_F(UIBuilderTest, AnUnknownConstantKindEndsTheSectionButNotTheBuild)
{
    EXPECT_FALSE(Build(Gui(std::string(R"(<constants><int name="A1" value="1"/><double name="B1" value="2"/></constants>)")
                           + kEmptyComponents)));
    // B1 stands behind the unknown element and was not read, so the section stops there and does
    // not skip to the next entry.
    EXPECT_EQ(mBuilder->GetContext().mNumberConstants.count("B1"), 0u);
    // The build returns false with an empty message. A caller cannot rely on the text alone to
    // notice the failure.
    EXPECT_EQ(mBuilder->GetLastError(), "");
}

TEST_F(UIBuilderTest, ConstantsFollowADiscreteParameter)
{
    // Three items and a value of 0.5 select the middle one, index 1. The constants bound to the
    // parameter take their second entry: 20 and "y".
    mTable.Add(7, "Mode", 0.5f).items = {"a", "b", "c"};
    mParamNames["Mode"] = 7;
    ASSERT_TRUE(Build(Gui(std::string(R"(<constants>
        <double name="WIDTH" param="Mode"><v val="10"/><v val="20"/><v val="30"/></double>
        <string name="LABEL" param="Mode"><v val="x"/><v val="y"/><v val="z"/></string></constants>)")
                          + kEmptyComponents)))
        << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetContext().mNumberConstants.at("WIDTH"), 20.0);
    EXPECT_EQ(mBuilder->GetContext().mStringConstants.at("LABEL"), "y");

    // Two values for a parameter with three items leave one choice without a value, so the build
    // is refused rather than guessing.
    EXPECT_FALSE(Build(Gui(std::string(R"(<constants><double name="N1" param="Mode"><v val="1"/><v val="2"/></double>
        </constants>)") + kEmptyComponents)));
    EXPECT_EQ(Error(), "Number of values node of constant N1 doesn't match with nb of discrete values of param Mode : 2 vs 3 ");
}

TEST_F(UIBuilderTest, ResolutionsMustMatchTheGuiSizeParameter)
{
    // The resolution names are compared with these items one by one and in order.
    mTable.Add(3, "GUI Size", 0.0f).items = {"a", "b"};
    mParamNames["GUI Size"] = 3;
    ASSERT_TRUE(Build(Gui(std::string(R"(<constants><string name="__SIZE__" param="GUI Size"/></constants>
        <resolutions><r name="a" w="100 * 2" h="50"/><r name="b" path="big" w="400" h="100"/></resolutions>)")
                          + kEmptyComponents)))
        << mBuilder->GetLastError();
    const auto& resolutions = mBuilder->GetContext().mResolutions;
    ASSERT_EQ(resolutions.size(), 2u);
    // Without a path attribute the name serves as the path. The second entry shows the other case,
    // name "b" with path "big".
    EXPECT_EQ(resolutions[0].path, "a");
    // Sizes are expressions like other numbers: 100 * 2 gives 200.
    EXPECT_EQ(resolutions[0].width, 200);
    EXPECT_EQ(resolutions[1].path, "big");
    EXPECT_EQ(mBuilder->GetContext().mGuiSizeParameter, 3);
    EXPECT_EQ(JuceVelquinLib::VelquinImageManager::Instance().GetSize(), "big");

    // The number of entries fits and the first name matches, but the second is "c" where the
    // parameter has "b". The message quotes that pair.
    EXPECT_FALSE(Build(Gui(std::string(R"(<constants><string name="__SIZE__" param="GUI Size"/></constants>
        <resolutions><r name="a" w="1" h="1"/><r name="c" w="1" h="1"/></resolutions>)")
                           + kEmptyComponents)));
    EXPECT_EQ(Error(), "The resolutions node doesn't match the size parameter: Got \"b\" in param, \"c\" in resolution node.");
}

TEST_F(UIBuilderTest, ResolutionsHandedToAnotherFileReplaceTheEarlierOnes)
{
    // The width of x uses K1, a constant from the same file, so the included file's constants must
    // be read before its resolutions.
    Write("res.xml", R"(<rootnode><constants><double name="K1" value="3"/></constants>
        <resolutions><r name="x" w="K1" h="1"/></resolutions></rootnode>)");
    Write("nores.xml", R"(<rootnode><constants><double name="K2" value="4"/></constants></rootnode>)");
    // The reference to another file ends the list: "a" before it is replaced by the file's "x",
    // and "after" behind it is never read.
    ASSERT_TRUE(Build(Gui(std::string(R"(<resolutions><r name="a" w="1" h="1"/><xmlfile filename="res.xml"/>
        <r name="after" w="1" h="1"/></resolutions>)") + kEmptyComponents)));
    ASSERT_EQ(mBuilder->GetContext().mResolutions.size(), 1u);
    EXPECT_EQ(mBuilder->GetContext().mResolutions[0].name, "x");
    EXPECT_EQ(mBuilder->GetContext().mResolutions[0].width, 3);

    // The file has no resolutions, so "a" stays. The entry behind the reference is dropped all the
    // same, and the file's constant K2 is still taken in.
    ASSERT_TRUE(Build(Gui(std::string(R"(<resolutions><r name="a" w="1" h="1"/><xmlfile filename="nores.xml"/>
        <r name="after" w="1" h="1"/></resolutions>)") + kEmptyComponents)));
    ASSERT_EQ(mBuilder->GetContext().mResolutions.size(), 1u);
    EXPECT_EQ(mBuilder->GetContext().mResolutions[0].name, "a");
    EXPECT_EQ(mBuilder->GetContext().mNumberConstants.at("K2"), 4.0);
}

TEST_F(UIBuilderTest, StylesOfAnotherFileAndOfLoops)
{
    Write("styles.xml", R"(<rootnode><predefined-styles><predefined-style title="shared" w="7" h="1"/>
        </predefined-styles></rootnode>)");
    // The loop puts its counter into both title and width: s1 is 1 wide and s2 is 2. Styles from
    // the other file and from the loop end up beside each other and are used in the same way.
    ASSERT_TRUE(Build(Gui(R"(<predefined-styles><predef-xml-file filename="styles.xml"/>
        <for src="$I" from="1" to="2"><predefined-style title="s$I" w="$I" h="1"/></for></predefined-styles>
        <components x="0" y="0" w="800" h="600">
          <label title="A" predefined-style="shared" x="0" y="0"/>
          <label title="B" predefined-style="s1" x="0" y="0"/>
          <label title="C" predefined-style="s2" x="0" y="0"/></components>)")))
        << mBuilder->GetLastError();
    EXPECT_EQ(Find("A")->getWidth(), 7);
    EXPECT_EQ(Find("B")->getWidth(), 1);
    EXPECT_EQ(Find("C")->getWidth(), 2);
}

TEST_F(UIBuilderTest, IncludedComponentFiles)
{
    // Its "components" has no attributes and its position uses a constant the file itself
    // declares.
    Write("flat.xml", R"(<rootnode><constants><double name="INNER" value="5"/></constants>
        <components><smartcomponent title="Flat" x="INNER" y="0" w="1" h="1"/></components></rootnode>)");
    // The same kind of file, but with bounds on its "components". That difference decides whether
    // a component is made for the file as a whole.
    Write("grouped.xml", R"(<rootnode><components x="1" y="2" w="30" h="40">
        <smartcomponent title="Inner" x="0" y="0" w="PW" h="1"/></components></rootnode>)");
    ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">
        <xmlfile_component title="F" filename="flat.xml"/>
        <xmlfile_component title="G" filename="grouped.xml"/></components>)")))
        << mBuilder->GetLastError();
    // Without attributes on its "components" the file's components join the parent directly.
    EXPECT_EQ(Find("F"), nullptr);
    EXPECT_EQ(Find("Flat")->getParentComponent(), mRoot.get());
    EXPECT_EQ(Find("Flat")->getX(), 5);
    // With attributes an intermediate component carries the title.
    ASSERT_NE(Find("G"), nullptr);
    EXPECT_EQ(Find("G")->getBounds(), juce::Rectangle<int>(1, 2, 30, 40));
    EXPECT_EQ(Find("Inner")->getParentComponent(), Find("G"));
    // PW inside the file is the width of the intermediate component, 30, and not the root's 800.
    EXPECT_EQ(Find("Inner")->getWidth(), 30);
}

TEST_F(UIBuilderTest, ACheckingBuildChecksTheCaseOfIncludedFiles)
{
    const std::string path = Write("flat.xml", R"(<rootnode><components><smartcomponent title="Flat" x="0" y="0" w="1" h="1"/></components></rootnode>)");
    JuceVelquinLib::VelquinImageManager& images = JuceVelquinLib::VelquinImageManager::Instance();
    // The image manager is shared by the whole process, so old entries are cleared before the
    // build and the new one after the check.
    images.mCheckedPaths.clear();
    images.mCheckCase = true;
    const bool built = Build(Gui(R"(<components x="0" y="0" w="8" h="6"><xmlfile_component title="F" filename="flat.xml"/></components>)"));
    // Switched off before the assertion, which would leave the function at once on failure and
    // skip a reset placed after it.
    images.mCheckCase = false;
    ASSERT_TRUE(built) << mBuilder->GetLastError();
    EXPECT_EQ(images.mCheckedPaths.count(path), 1u);
    images.mCheckedPaths.clear();
}

TEST_F(UIBuilderTest, AnIncludedFileWithoutComponentsIsReported)
{
    Write("nocomp.xml", "<rootnode><constants/></rootnode>");
    EXPECT_FALSE(Build(Gui(R"(<components x="0" y="0" w="8" h="6"><xmlfile_component title="N" filename="nocomp.xml"/></components>)")));
    // The message names the included file with its full path, so it can be told from the same
    // fault in the main file.
    EXPECT_EQ(Error(), "Node (components in file " + mEnv.Path("gui/nocomp.xml") + ") required not defined ");
}

TEST_F(UIBuilderTest, StylesOfAnIncludedComponentFileLiveOnlyWhileItIsBuilt)
{
    // Plain, inheriting and looped styles of the file, and those of a file it reads through
    // "predef-xml-file": all go after each inclusion, so the file can be included twice.
    Write("shared.xml", R"(<rootnode><predefined-styles><predefined-style title="kept" w="3" h="3"/>
        </predefined-styles></rootnode>)");
    // "big" takes its height of 2 from "base" and sets its own width of 9. The component using it
    // shows below that inheritance works inside an included file.
    Write("part.xml", R"(<rootnode><predefined-styles>
          <predef-xml-file filename="shared.xml"/>
          <predefined-style title="base" w="2" h="2"/>
          <predefined-style title="big:base" w="9"/>
          <for src="$I" from="1" to="2"><predefined-style title="loop$I" w="1" h="1"/></for>
        </predefined-styles>
        <components><smartcomponent title="$T" predefined-style="big" x="0" y="0"/></components></rootnode>)");
    // Titles must be unique in a build, so each inclusion gives $T another value. A style left
    // over from the first inclusion would make the second fail as declared twice.
    const std::string includes = R"(
          <with src="$T" string="One"><xmlfile_component title="P1" filename="part.xml"/></with>
          <with src="$T" string="Two"><xmlfile_component title="P2" filename="part.xml"/></with>)";
    ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">)" + includes + "</components>")))
        << mBuilder->GetLastError();
    EXPECT_EQ(Find("One")->getWidth(), 9);
    EXPECT_EQ(Find("Two")->getWidth(), 9);

    for (const char* gone : {"base", "big", "loop1", "loop2", "kept"})
    {
        // The label comes after both inclusions, when the file's styles have been read and removed
        // again. Asking for any of them must now fail as for a name never declared.
        EXPECT_FALSE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">)" + includes
                               + R"(<label title="L" predefined-style=")" + gone + R"(" x="0" y="0"/></components>)")));
        EXPECT_EQ(Error(), std::string("Style ") + gone + " not existing") << gone;
    }
}

// The main text goes between rootnode tags, whereas a and b are complete files.
struct CycleCase
{
    const char* label;
    const char* main;
    const char* a;
    const char* b;
};

class UIBuilderCycleTest : public UIBuilderTest, public ::testing::WithParamInterface<CycleCase>
{
};

// A file that includes itself, directly or through another, is refused with the chain of files.
TEST_P(UIBuilderCycleTest, IsRefusedNamingTheChain)
{
    // Both files are written for every case. Where a includes itself directly, b is an empty
    // document that nothing refers to.
    Write("a.xml", GetParam().a);
    Write("b.xml", GetParam().b);
    EXPECT_FALSE(Build(Gui(GetParam().main)));
    const std::string error = Error();
    EXPECT_EQ(error.rfind("GUI XML file includes itself: ", 0), 0u) << error;
    // The chain lists the files in the order they were entered and ends with the one met again. It
    // closes on a.xml in all cases, so that name stands before an arrow and also at the very end.
    EXPECT_NE(error.find("a.xml -> "), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 5), "a.xml") << error;
}

// The cycles also cross from one kind of section to another: resolutions lead back through
// constants, and a component file through its styles. The check has to follow the files being
// read, whichever element names them.
const CycleCase kCycles[] = {
    {"ConstantsDirect", R"(<constants><xmlfile filename="a.xml"/></constants>)",
     R"(<rootnode><constants><xmlfile filename="a.xml"/></constants></rootnode>)", "<rootnode/>"},
    {"ResolutionsThroughAnother", R"(<resolutions><xmlfile filename="a.xml"/></resolutions>)",
     R"(<rootnode><resolutions><xmlfile filename="b.xml"/></resolutions></rootnode>)",
     R"(<rootnode><constants><xmlfile filename="a.xml"/></constants></rootnode>)"},
    {"StylesThroughAnother", R"(<predefined-styles><predef-xml-file filename="a.xml"/></predefined-styles>)",
     R"(<rootnode><predefined-styles><predef-xml-file filename="b.xml"/></predefined-styles></rootnode>)",
     R"(<rootnode><predefined-styles><predef-xml-file filename="a.xml"/></predefined-styles></rootnode>)"},
    {"ComponentFileDirect",
     R"(<components x="0" y="0" w="8" h="6"><xmlfile_component title="A" filename="a.xml"/></components>)",
     R"(<rootnode><components><xmlfile_component title="A2" filename="a.xml"/></components></rootnode>)",
     "<rootnode/>"},
    {"ComponentFileThroughStyles",
     R"(<components x="0" y="0" w="8" h="6"><xmlfile_component title="A" filename="a.xml"/></components>)",
     R"(<rootnode><predefined-styles><predef-xml-file filename="b.xml"/></predefined-styles><components/></rootnode>)",
     R"(<rootnode><predefined-styles><predef-xml-file filename="a.xml"/></predefined-styles></rootnode>)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UIBuilderCycleTest, ::testing::ValuesIn(kCycles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UIBuilderTest, TheSameFileMayBeIncludedAgainOnceItIsRead)
{
    // Refusal is for a file still being read. This one is finished before it is named again, and
    // its style "s" has to be gone by then, because a second "s" would be refused.
    Write("a.xml", R"(<rootnode><predefined-styles><predefined-style title="s" w="1"/></predefined-styles>
        <components><smartcomponent title="$T" x="0" y="0" w="1" h="1"/></components></rootnode>)");
    ASSERT_TRUE(Build(Gui(R"(
        <components x="0" y="0" w="8" h="6">
          <with src="$T" string="X1"><xmlfile_component title="I1" filename="a.xml"/></with>
          <with src="$T" string="X2"><xmlfile_component title="I2" filename="a.xml"/></with></components>)")))
        << mBuilder->GetLastError();
    EXPECT_NE(Find("X1"), nullptr);
    EXPECT_NE(Find("X2"), nullptr);
}

TEST_F(UIBuilderTest, FactoryKnowsItsTagsOnlyInLowerCase)
{
    ASSERT_TRUE(Build(Gui(kEmptyComponents)));
    TestBuilder& builder = *mBuilder;
    bool children = true;
    // The last argument comes back telling whether the builder should go on to the element's
    // children. A label leaves it true. The caller owns the component, hence the smart pointer.
    std::unique_ptr<SmartComponent> label(builder.CreateComponent(nullptr, "label", "L", children));
    EXPECT_TRUE(children);
    const SmartComponent& made = *label;
    // Compares the exact class, where a dynamic_cast would also accept a derived one. The
    // reference above makes typeid look at the object's real type.
    EXPECT_EQ(typeid(made), typeid(SmartComponent));
    // An unknown tag gives null and no exception. Tags are compared with their case, so "Button"
    // is unknown.
    EXPECT_EQ(builder.CreateComponent(nullptr, "Button", "B", children), nullptr);
    EXPECT_EQ(builder.CreateComponent(nullptr, "", "E", children), nullptr);

    // Widgets that read their own children, and the slider names.
    for (const char* tag : {"knob", "multibandeq", "slider", "imagetextslider"})
    {
        // Set again for each tag, since the previous one has turned it to false.
        children = true;
        std::unique_ptr<SmartComponent> made(builder.CreateComponent(nullptr, tag, "K", children));
        EXPECT_NE(made, nullptr) << tag;
        EXPECT_FALSE(children) << tag;
    }
    // The main view builds the children of a preset browser. The next test shows the same tag
    // refusing them in a secondary view.
    children = true;
    std::unique_ptr<SmartComponent> panel(builder.CreateComponent(nullptr, "presetbrowser", "P", children));
    EXPECT_TRUE(children);
}

TEST_F(UIBuilderTest, SecondaryViewReplacesMainViewWidgets)
{
    // Slot 1 makes this a secondary view. The widgets listed here still give a component, so their
    // titles can be found, but what is nested in them is not built.
    ASSERT_TRUE(Build(Gui(kEmptyComponents), 1));
    for (const char* tag : {"presetbrowser", "preset-viewer", "aboutpanel", "toolbar_midiconfig",
                            "browser_toolbar_preset"})
    {
        bool children = true;
        std::unique_ptr<SmartComponent> made(mBuilder->CreateComponent(nullptr, tag, "X", children));
        EXPECT_NE(made, nullptr) << tag;
        EXPECT_FALSE(children) << tag;
    }
    bool children = true;
    std::unique_ptr<SmartComponent> popup(mBuilder->CreateComponent(nullptr, "preset-save-popup", "X", children));
    EXPECT_TRUE(children); // only the product "Tavik" drops it
}

TEST(UIBuilderTagHash, TagsHashApartAndBytesAreSigned)
{
    const auto& tags = UI::GetComponentFactoryTags();
    // Both counts of 147 in this program, here and in the later check of both tables, have to
    // follow when a tag is added or removed.
    EXPECT_EQ(tags.size(), 147u);
    std::set<std::uint64_t> hashes;
    for (const std::string_view tag : tags)
        hashes.insert(UI::TagHash(tag));
    // The set keeps equal hashes once, so equal sizes mean that no two tags share a hash.
    EXPECT_EQ(hashes.size(), tags.size());

    // The hash starts at 5381, multiplies by 33 for each byte and adds it. For "a" that is 177573
    // + 97 = 177670, and for the byte 0xE9 it is 177573 - 23 = 177550.
    EXPECT_EQ(UI::TagHash(""), 5381u);
    EXPECT_EQ(UI::TagHash("a"), 5381u * 33u + 97u);
    // A byte above 127 subtracts: 0xE9 counts as -23.
    EXPECT_EQ(UI::TagHash("\xE9"), 5381u * 33u - 23u);
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {


// Saves positions back into the XML. Each test moves a component, saves it, and reads the
// attributes from a fresh parse of the file on disk.
class UIBuilderPositionTest : public UIBuilderTest
{
protected:
    void SetUp() override
    {
        // The fixture's own setup must run first, as it creates the root and the resource path
        // that Write and Build rely on.
        UIBuilderTest::SetUp();
        Write("part.xml", R"(<rootnode><components><smartcomponent title="Inner" x="1" y="1" w="5" h="5"/>
            </components></rootnode>)");
        ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">
            <smartcomponent title="First" x="0" y="0" w="100" h="50"/>
            <smartcomponent title="Moved" x="3" offset-x="4" offset-y="2" w="10" h="10"/>
            <smartcomponent title="Centred" center-x="50" w="20" h="10" y="60"/>
            <xmlfile_component title="P" filename="part.xml"/>
            </components>)")))
            << mBuilder->GetLastError();
        mMain = mEnv.Path("gui/main.xml");
    }

    // Text and document are members because the node returned belongs to them. It is valid until
    // the next call, which replaces both.
    XmlNode* Element(const std::string& path, const std::string& title)
    {
        mText = ReadText(path);
        mDocument = std::make_unique<XmlTextDocument>(mText, false);
        // The search takes a component and not a string, so this one exists just to carry the
        // title.
        SmartComponent probe(title);
        return UIBuilder::FindNodeByTitle(mDocument->GetFirstNode(), &probe);
    }
    std::string Attribute(const std::string& path, const std::string& title, const char* name)
    {
        const XmlAttribute* attribute = Element(path, title)->first_attribute(name);
        return attribute != nullptr ? attribute->value() : "<none>";
    }

    std::string mMain;
    std::string mText;
    std::unique_ptr<XmlTextDocument> mDocument;
};

TEST_F(UIBuilderPositionTest, RewritesTheFirstPositionAttributeOfEachAxis)
{
    mBuilder->GetContext().mScale = 0.5f; // a display scale of 1: positions are saved twice as large
    Find("Moved")->setTopLeftPosition(110, 70);
    Find("Centred")->setTopLeftPosition(30, 61);
    ASSERT_TRUE(mBuilder->SaveComponentBoundsInFile(Find("Moved"), mMain));
    // Moved has both x and offset-x. The first takes the whole position, 110 * 2 = 220, and the
    // offset keeps its 4.
    EXPECT_EQ(Attribute(mMain, "Moved", "x"), "220");
    EXPECT_EQ(Attribute(mMain, "Moved", "offset-x"), "4");
    // Relative to the lower edge of the preceding sibling (50).
    EXPECT_EQ(Attribute(mMain, "Moved", "offset-y"), "40");
    ASSERT_TRUE(mBuilder->SaveComponentBoundsInFile(Find("Centred"), mMain));
    EXPECT_EQ(Attribute(mMain, "Centred", "center-x"), "80"); // 20 * 2 * 0.5 + 30 * 2
    EXPECT_EQ(Attribute(mMain, "Centred", "y"), "122");
}

TEST_F(UIBuilderPositionTest, WritesOnlyTheFileThatDeclaresTheComponent)
{
    const std::string part = mEnv.Path("gui/part.xml");
    const std::string before = ReadText(mMain);
    Find("Inner")->setTopLeftPosition(7, 8);
    // The main file is passed although it does not declare the component. The search goes on into
    // part.xml and writes there, leaving the main file unchanged to the byte.
    ASSERT_TRUE(mBuilder->SaveComponentBoundsInFile(Find("Inner"), mMain));
    EXPECT_EQ(ReadText(mMain), before);
    EXPECT_EQ(Attribute(part, "Inner", "x"), "7");
    EXPECT_EQ(Attribute(part, "Inner", "y"), "8");

    SmartComponent stranger("Nobody");
    // A component that no file declares gives false and is not an exception.
    EXPECT_FALSE(mBuilder->SaveComponentBoundsInFile(&stranger, mMain));
}

TEST_F(UIBuilderPositionTest, AFileThatIsNotWritableIsLeftAlone)
{
    const std::string before = ReadText(mMain);
    // Takes away write permission for everyone. The save must notice this and return false, with
    // the text as it was.
    ASSERT_EQ(chmod(mMain.c_str(), 0444), 0);
    Find("First")->setTopLeftPosition(9, 9);
    EXPECT_FALSE(mBuilder->SaveComponentBoundsInFile(Find("First"), mMain));
    EXPECT_EQ(ReadText(mMain), before);
}

TEST_F(UIBuilderPositionTest, AFileThatIncludesItselfIsRefused)
{
    Write("self.xml", R"(<rootnode><components><xmlfile_component title="S" filename="self.xml"/></components></rootnode>)");
    // The search finds no such title and would follow the file into itself without end. Unlike
    // BuildUI, which reports through its return value and message, this call lets the exception
    // out.
    SmartComponent stranger("Nobody");
    const std::string error =
        ThrownMessage([&] { mBuilder->SaveComponentBoundsInFile(&stranger, mEnv.Path("gui/self.xml")); });
    EXPECT_EQ(error.rfind("GUI XML file includes itself: ", 0), 0u) << error;
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

// Knob1 and MyKnob both contain "Knob", one at the start and one at the end, while the other names
// do not. The partial lookup of destinations is tried on them.
constexpr char kConnectable[] = R"(<components x="0" y="0" w="800" h="600">
    <smartcomponent title="Hot" x="0" y="0" w="1" h="1"/>
    <smartcomponent title="Hot2" x="0" y="0" w="1" h="1"/>
    <smartcomponent title="Knob1" x="0" y="0" w="1" h="1"/>
    <smartcomponent title="MyKnob" x="0" y="0" w="1" h="1"/>
    <smartcomponent title="Other" x="0" y="0" w="1" h="1"/></components>)";

class UIBuilderActionTest : public UIBuilderTest
{
protected:
    // Whether the pair is connected already: a connection that exists is refused a second time.
    bool Connected(const std::string& source, const std::string& destination)
    {
        // Asking changes the state: when the pair was not connected, this call connects it. The
        // answer is therefore good once per pair, and a second question about the same pair gives
        // true.
        return !UI::SignalConnector(Find(source), Find(destination)).Connect("MouseHover", "OpenOrClose");
    }
};

TEST_F(UIBuilderActionTest, ConnectJoinsOneDestinationOrEveryNameThatContainsIt)
{
    ASSERT_TRUE(Build(Gui(std::string(kConnectable) + R"(<actions>
        <connect title="c1" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="Other"/>
        <connect title="c2" src="Hot2" signal="MouseHover" slot="OpenOrClose" dest="Knob" subname="1"/>
        <signal_dispatcher title="inert"/></actions>)")))
        << mBuilder->GetLastError();
    EXPECT_TRUE(Connected("Hot", "Other"));
    EXPECT_FALSE(Connected("Hot", "Knob1"));
    EXPECT_TRUE(Connected("Hot2", "Knob1"));
    EXPECT_TRUE(Connected("Hot2", "MyKnob"));
    EXPECT_FALSE(Connected("Hot2", "Other"));
    const auto& actions = mBuilder->GetContext().mActions;
    // A connect leaves no object behind, but its title is kept in the map with a null pointer. A
    // later action of the same title can so be refused.
    EXPECT_EQ(actions.at("c1"), nullptr);
    EXPECT_NE(actions.at("inert"), nullptr);
}

TEST_F(UIBuilderActionTest, MultiConnectJoinsEverySourceToEveryDestination)
{
    // Two sources and three destinations make six pairs. Knob1 stands on both sides, and with
    // self_connection at 0 that one pair is left out.
    ASSERT_TRUE(Build(Gui(std::string(kConnectable) + R"(<actions>
        <multi_connect title="m" signal="MouseHover" slot="OpenOrClose" self_connection="0">
          <src name="Hot"/><src name="Knob1"/><dest name="Knob1"/><dest name="MyKnob"/><dest name="Other"/>
        </multi_connect></actions>)")))
        << mBuilder->GetLastError();
    for (const char* source : {"Hot", "Knob1"})
        for (const char* destination : {"Knob1", "MyKnob", "Other"})
            EXPECT_EQ(Connected(source, destination), std::string(source) != destination)
                << source << " -> " << destination;
}

TEST_F(UIBuilderActionTest, ASecondaryViewSkipsSourcesOfTheMainViewOnly)
{
    // The source does not exist, and neither do the signal "s" and the slot "t". In a secondary
    // view the whole connection is skipped before these names matter; the same text in the main
    // view ends the build.
    EXPECT_TRUE(Build(Gui(std::string(kConnectable) + R"(<actions>
        <connect title="c" src="Toolbar_Preset_Lib" signal="s" slot="t" dest="Other"/></actions>)"),
                      1))
        << mBuilder->GetLastError();
    EXPECT_FALSE(Build(Gui(std::string(kConnectable) + R"(<actions>
        <connect title="c" src="Toolbar_Preset_Lib" signal="s" slot="t" dest="Other"/></actions>)")));
    EXPECT_EQ(Error(), "Connector src (Toolbar_Preset_Lib) not found on component or listener");
}

TEST_F(UIBuilderActionTest, ActionsWithoutTheirClassesAreBuiltWithoutEffectOnceTheirNamesCheckOut)
{
    // The names given here all exist, because an unknown source or destination would end the build
    // even for a converter that does nothing.
    ASSERT_TRUE(Build(Gui(std::string(kConnectable) + R"(<actions>
        <discrete_signal_converter title="sig" src="Hot" signal="MouseHover" dest="Other" slot="OpenOrClose"/>
        <discrete_constant_converter title="const" constant="1 + 1"/>
        <discrete_param_converter title="par"/>
        <animation title="anim" component="Knob1"/>
        <tabbed_group title="tabs"><default idx="0"/></tabbed_group>
        <layout title="lay"/></actions>)")))
        << mBuilder->GetLastError();
    // A real object is stored for each of them, unlike the null pointer a connect leaves.
    for (const char* name : {"sig", "const", "par", "anim", "tabs", "lay"})
        EXPECT_NE(mBuilder->GetContext().FindAction(name), nullptr) << name;
    // Nothing was connected by the converter.
    EXPECT_FALSE(Connected("Hot", "Other"));
    EXPECT_TRUE(mBuilder->GetTutorialNames().empty());
    // A GUI without tutorials counts as valid, and the check leaves no message behind.
    EXPECT_TRUE(mBuilder->CheckTutorialsAreValid());
    EXPECT_EQ(mBuilder->GetLastError(), "");
}

TEST_F(UIBuilderActionTest, TheGlobalListenerJoinsEveryComponentAndLeavesWhenReplaced)
{
    ASSERT_TRUE(Build(Gui(kConnectable))) << mBuilder->GetLastError();
    // Overrides the click notice alone; it is never expected to be called, only to be found in the
    // listener sets.
    struct Listener : UI::ISmartComponentListener
    {
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    } first, second;
    // Counts the components that have the listener in their set. Compared with the size of the
    // map, it shows whether one was left out.
    const auto listening = [&](UI::ISmartComponentListener* listener) {
        std::size_t count = 0;
        for (const auto& [name, component] : mBuilder->GetContext().mComponents)
            count += component->GetListeners().count(listener);
        return count;
    };
    const std::size_t components = mBuilder->GetContext().mComponents.size();
    mBuilder->SetGlobalListener(&first);
    EXPECT_EQ(listening(&first), components);
    // Setting another listener has to take the first out of every component, or both would be
    // told.
    mBuilder->SetGlobalListener(&second);
    EXPECT_EQ(listening(&first), 0u);
    EXPECT_EQ(listening(&second), components);
    // Also needed for the end of the test: both listeners are locals and die before TearDown
    // destroys the components, which tell the listeners they still have of their destruction.
    mBuilder->SetGlobalListener(nullptr);
    EXPECT_EQ(listening(&second), 0u);
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr);
}

TEST_F(UIBuilderActionTest, AboutBoxAndSearchBarLogOnlyWhatIsMissing)
{
    ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">
        <smartcomponent title="searchbar" x="0" y="0" w="1" h="1"/></components>)")))
        << mBuilder->GetLastError();
    // Started after the build, so that it holds what the two calls below log and nothing of the
    // build itself.
    LogCapture log("LogInRelease 1\ngui error\n");
    mBuilder->OpenAboutBox();
    mBuilder->FocusSearchBar();
    EXPECT_EQ(log.Matching("No component called AboutPanel").size(), 1u);
    // A search bar of another class is left alone, without a word.
    EXPECT_EQ(log.Matching("No component called searchbar").size(), 0u);
    // Without the component the same call logs its line, which shows that the silence before was
    // not due to the log's threshold.
    ASSERT_TRUE(Build(Gui(kEmptyComponents)));
    mBuilder->FocusSearchBar();
    EXPECT_EQ(log.Matching("No component called searchbar").size(), 1u);
}

// One faulty set of actions and its message. The text goes between the actions tags, behind the
// components of kConnectable.
struct ActionErrorCase
{
    const char* label;
    const char* actions;
    const char* error;
};

class UIBuilderActionErrorTest : public UIBuilderTest, public ::testing::WithParamInterface<ActionErrorCase>
{
};

TEST_P(UIBuilderActionErrorTest, EndsTheBuildWithItsMessage)
{
    EXPECT_FALSE(Build(Gui(std::string(kConnectable) + "<actions>" + GetParam().actions + "</actions>")));
    EXPECT_EQ(Error(), GetParam().error) << mBuilder->GetLastError();
}

// A connection is checked by name, by signature and for being new. MouseDown sends a string where
// OpenOrClose takes an int, and the second of two equal connections is refused under its own title
// too. A title is compared with components as well as with other actions.
const ActionErrorCase kActionErrors[] = {
    {"UnknownTag", R"(<Connect title="x"/>)", "Actions - Node not existing Connect title = x"},
    {"NoTitle", R"(<connect src="Hot"/>)", "Attribute (title) required not defined"},
    {"NamedLikeAComponent", R"(<signal_dispatcher title="Hot"/>)", "Name already used for component Hot."},
    {"TitleTwice",
     R"(<connect title="c" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="Other"/>
        <connect title="c" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="MyKnob"/>)",
     "ComponentListener c already found."},
    {"SameConnectionTwice",
     R"(<connect title="c" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="Other"/>
        <connect title="d" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="Other"/>)",
     "Cannot connect signal MouseHover from component  (Hot) to slot OpenOrClose for component (Other)"},
    {"SignatureMismatch", R"(<connect title="c" src="Hot" signal="MouseDown" slot="OpenOrClose" dest="Other"/>)",
     "Cannot connect signal MouseDown from component  (Hot) to slot OpenOrClose for component (Other)"},
    {"UnknownSource", R"(<connect title="c" src="Nope" signal="s" slot="t" dest="Other"/>)",
     "Connector src (Nope) not found on component or listener"},
    {"UnknownDestination", R"(<connect title="c" src="Hot" signal="MouseHover" slot="OpenOrClose" dest="Nope"/>)",
     "Component dest (Nope) not found on component or listener"},
    {"MissingDest", R"(<connect title="c" src="Hot" signal="MouseHover" slot="OpenOrClose"/>)",
     "Attribute (dest) required not defined"},
    {"MultiUnknownChild", R"(<multi_connect title="m" signal="s" slot="t"><from name="Hot"/></multi_connect>)",
     "[multi_connect] Unknown node from, or missing name attribute"},
    {"MultiMissingSide", R"(<multi_connect title="m" signal="s" slot="t"><src name="Hot"/></multi_connect>)",
     "[multi_connect] Missing sources or destinations"},
    {"MultiUnknownDestination",
     R"(<multi_connect title="m" signal="MouseHover" slot="OpenOrClose"><src name="Hot"/><dest name="No"/></multi_connect>)",
     "[multi_connect] Component dest (No) not found on component or listener"},
    {"ConverterSourceWithoutSignal", R"(<discrete_signal_converter title="d" src="Hot"/>)",
     "[discrete converter] can't have attribute src without attribute signal."},
    {"ConverterSignalWithoutSource", R"(<discrete_param_converter title="d" signal="s"/>)",
     "[discrete converter] can't have attribute src without attribute signal."},
    {"ConverterDestinationWithoutSlot", R"(<discrete_signal_converter title="d" dest="Other"/>)",
     "[discrete converter] can't have attribute dest without attribute slot."},
    {"ConverterUnknownSource", R"(<discrete_signal_converter title="d" src="Nope" signal="s"/>)",
     "Connector src (Nope) not found on component or listener"},
    {"ConverterUnknownDestination", R"(<discrete_signal_converter title="d" dest="Nope" slot="t"/>)",
     "Connector dest (Nope) not found on component or listener"},
    {"ConstantConverterWithoutConstant", R"(<discrete_constant_converter title="d"/>)",
     "Attribute (constant) required not defined"},
    {"AnimationWithoutComponent", R"(<animation title="a"/>)", "Attribute (component) required not defined"},
    {"KnobMoverOfAnUnknownComponent", R"(<knob-mover title="k" component="Nope"/>)",
     "Widget (Nope) not found on node k"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UIBuilderActionErrorTest, ::testing::ValuesIn(kActionErrors),
                         [](const auto& info) { return std::string(info.param.label); });

// Both tables go into one set, so a hash shared between a component tag and an action tag would
// show as well. The total must be 147 + 43 = 190.
TEST(UIBuilderTagHash, ComponentAndActionTagsHashApart)
{
    std::set<std::uint64_t> hashes;
    for (const auto* tags : {&UI::GetComponentFactoryTags(), &UI::GetActionFactoryTags()})
        for (const std::string_view tag : *tags)
            hashes.insert(UI::TagHash(tag));
    EXPECT_EQ(UI::GetActionFactoryTags().size(), 43u);
    EXPECT_EQ(hashes.size(), 147u + 43u);
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

// Builds with a given list of resolutions and applies them by name. The context then tells which
// one is current and at what scale.
class UIBuilderResolutionTest : public UIBuilderTest
{
protected:
    // A failed assertion here leaves this function but not the test that called it.
    void BuildWith(const std::string& resolutions, bool sizeParameter)
    {
        mTable.Add(3, "GUI Size", 0.0f).items = {"50%", "75%", "100%"};
        mParamNames["GUI Size"] = 3;
        // Without this constant the parameter exists but is not tied to the resolutions. Lists
        // whose names differ from its three items can be built only in that way.
        const std::string constants =
            sizeParameter ? R"(<constants><string name="__SIZE__" param="GUI Size"/></constants>)" : "";
        ASSERT_TRUE(Build(Gui(constants + "<resolutions>" + resolutions + "</resolutions>" + kEmptyComponents)))
            << mBuilder->GetLastError();
    }
    // Passes the name alone with sizes of zero, so the size the root takes must come from the
    // builder's list.
    void Apply(const std::string& name) { mBuilder->SetResolution({name, "", 0, 0}); }
    const std::string& Current() { return mBuilder->GetContext().mCurrentResolution; }
};

constexpr char kThree[] = R"(<r name="50%" w="400" h="300"/><r name="75%" w="600" h="450"/>
    <r name="100%" w="800" h="600"/>)";

TEST_F(UIBuilderResolutionTest, SetsRootSizeScaleAndTheGuiSizeParameter)
{
    BuildWith(kThree, true);
    Apply("75%");
    EXPECT_EQ(Current(), "75%");
    EXPECT_EQ(mRoot->getBounds().getWidth(), 600);
    EXPECT_EQ(mRoot->getHeight(), 450);
    EXPECT_FLOAT_EQ(mBuilder->GetContext().mScale, 0.75f);
    // 75% is the second of three items, index 1 of 0 to 2, which makes a value of 0.5.
    EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.5f);
    // The menu font follows the resolution, while the text font it is measured against keeps its
    // size.
    EXPECT_FLOAT_EQ(JuceVelquinLib::ALookAndFeel::Instance().getPopupMenuFont().getHeight(),
                    JuceVelquinLib::ALookAndFeel::Instance().GetTextFont().getHeight() * 0.75f);

    // Despite its name this call also makes the step: after it the current resolution is 100%. At
    // the end of the list it returns false.
    EXPECT_TRUE(mBuilder->HasLargerResolution());
    EXPECT_EQ(Current(), "100%");
    EXPECT_FALSE(mBuilder->HasLargerResolution());
    Apply("50%");
    // 50% is the first entry, so there is nothing below it to step to.
    EXPECT_FALSE(mBuilder->HasSmallerResolution());

    // An unknown name: logged, the root takes the last size.
    Apply("33%");
    EXPECT_EQ(mRoot->getWidth(), 800);
    // Stepping down from the unknown name does not fail, but it lands on the last entry, 100%.
    EXPECT_TRUE(mBuilder->HasSmallerResolution());
    EXPECT_EQ(Current(), "100%");
}

TEST_F(UIBuilderResolutionTest, ANameWithoutPercentageChangesNothingAndLeavesLaterChangesWorking)
{
    // The two entries in the middle cannot give a scale: "big" has no percentage and "0%" would be
    // a scale of zero. They stand between good ones so that stepping has to meet them.
    BuildWith(R"(<r name="50%" w="400" h="300"/><r name="big" w="600" h="450"/><r name="0%" w="1" h="1"/>
        <r name="100%" w="800" h="600"/>)",
              false);
    Apply("50%");
    for (const char* bad : {"big", "0%"})
    {
        Apply(bad);
        EXPECT_EQ(Current(), "50%") << bad;
        EXPECT_EQ(mRoot->getWidth(), 400) << bad;
        EXPECT_FLOAT_EQ(mBuilder->GetContext().mScale, 0.5f) << bad;
    }
    // From the zoom keys: stepping onto a bad entry changes nothing, and the busy flag is clear again.
    EXPECT_TRUE(mBuilder->HasLargerResolution());
    EXPECT_EQ(Current(), "50%");
    Apply("100%");
    EXPECT_EQ(mRoot->getWidth(), 800);
}

TEST_F(UIBuilderResolutionTest, FitsTheScreen)
{
    BuildWith(R"(<r name="50%" w="600" h="400"/><r name="75%" w="800" h="560"/><r name="100%" w="1000" h="700"/>)",
              false);
    // The 100% entry is exactly as large as the screen and is still passed over for 800 by 560.
    mBuilder->FitResolutionToScreen(1000, 700, 1.0f);
    EXPECT_EQ(Current(), "75%");
    // Nothing fits a screen of 100 by 100, so the smallest entry is used although it is larger.
    mBuilder->FitResolutionToScreen(100, 100, 1.0f);
    EXPECT_EQ(Current(), "50%");
}

TEST_F(UIBuilderResolutionTest, ASecondaryViewKeepsItsRootSize)
{
    mTable.Add(3, "GUI Size", 0.0f);
    ASSERT_TRUE(Build(Gui(std::string("<resolutions>") + kThree + "</resolutions>" + kEmptyComponents), 1));
    Apply("75%");
    // The name is taken over, but root size and scale stay as they were: 800 wide and 1.0, where
    // the main view would have 600 and 0.75.
    EXPECT_EQ(Current(), "75%");
    EXPECT_EQ(mRoot->getWidth(), 800);
    EXPECT_FLOAT_EQ(mBuilder->GetContext().mScale, 1.0f);
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

TEST_F(UIBuilderTest, DebugSwitchesAndTheUsedNamesFile)
{
    // The name of the GUI file comes back in the name of the list written: used.xml gives
    // usedcomponents_used.csv.
    const std::string path = Write("used.xml", Gui(R"(<components x="0" y="0" w="8" h="6">
        <label title="A" x="0" y="0" w="1" h="1"/></components>
        <sharedcomponents><debugtoolbar/></sharedcomponents>
        <actions><connect title="c" src="A" signal="MouseHover" slot="OpenOrClose" dest="A"/></actions>)"));
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mTable);
    // Set before the build, during which the names are collected. The value 4 asks for the list
    // and leaves strict parameters off; 6 below adds the bit that turns them on.
    mBuilder->SetGuiDebugFlags(4);
    EXPECT_FALSE(mBuilder->GetContext().mStrictParameters);
    ASSERT_TRUE(mBuilder->BuildUI(path, "", false)) << mBuilder->GetLastError();
    EXPECT_TRUE(mBuilder->GetContext().mDebugToolbar);
    // Sorted names, each followed by a comma (the attribute readers record names of their own too).
    const std::string used = ReadText(mEnv.Path("gui/usedcomponents_used.csv"));
    const std::size_t connect = used.find("connect,");
    const std::size_t toolbar = used.find("debugtoolbar,");
    const std::size_t label = used.find("label,");
    // A name that is not found gives npos, the largest value, and would pass as coming later.
    // Checking that connect and label were found closes this for the toolbar too, as it must lie
    // between them.
    ASSERT_NE(connect, std::string::npos) << used;
    EXPECT_LT(connect, toolbar) << used;
    EXPECT_LT(toolbar, label) << used;
    EXPECT_NE(label, std::string::npos) << used;
    EXPECT_EQ(used.back(), ',');
    mBuilder->SetGuiDebugFlags(6);
    EXPECT_TRUE(mBuilder->GetContext().mStrictParameters);

    // A missing file still writes the names met so far (none).
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mTable);
    mBuilder->SetGuiDebugFlags(4);
    EXPECT_FALSE(mBuilder->BuildUI(mEnv.Path("gui/gone.xml"), "", false));
    EXPECT_EQ(ReadText(mEnv.Path("gui/usedcomponents_gone.csv")), "");
}

TEST(UIBuilderParameters, TheBaseBuilderReadsParameterNamesAsNumbers)
{
    SmartComponent root("root");
    // Overrides just the two controller functions and keeps the lookup of the base class, which
    // TestBuilder replaces.
    struct Plain : UIBuilder
    {
        using UIBuilder::UIBuilder;
        UI::IParameterController* CreateParameterController(std::int32_t, juce::Component*,
                                                            UI::IViewControlled*) override
        {
            return nullptr;
        }
        void RebindParameterController(UI::IParameterController*, std::int32_t) override {}
    } builder(nullptr, nullptr, &root, 0);
    bool internal = true;
    EXPECT_EQ(builder.FindParameterForComponent("c", "42", internal), 42);
    EXPECT_TRUE(internal);
    // Text that is not a number throws here, whereas TestBuilder answers an unknown name with -1.
    EXPECT_THROW(builder.FindParameterForComponent("c", "x", internal), std::invalid_argument);
}

// The factory makes what a UI library registered for a tag of its tables; a creator that makes nothing
// leaves the tag to the placeholder rules. Tags no other test of this program uses.
TEST_F(UIBuilderActionTest, RegisteredClassesAreWhatTheFactoriesMake)
{
    // A class of its own with nothing added, so that a dynamic_cast can tell a component made by
    // the registered creator from a plain one.
    struct Meter : SmartComponent
    {
        using SmartComponent::SmartComponent;
    };
    struct Dispatcher : UI::ISmartComponentListener
    {
        void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    };
    UI::WidgetRegistry& registry = UI::WidgetRegistry::Instance();
    // The registry outlives the test: its creators hold nothing of it.
    const auto meter = [](XmlNode* node, const std::string& name, UIBuilder&) -> SmartComponent* {
        // Makes a Meter only for an element with the attribute "real". The same tag can so show
        // both outcomes, a creator that delivers and one that returns null.
        return node != nullptr && node->first_attribute("real") != nullptr ? new Meter(name) : nullptr;
    };
    // Registered before the build, since the factory asks the registry while it makes each
    // component. One creator may serve several tags.
    registry.AddComponent("cpumeter", meter);
    registry.AddComponent("softknob", meter);
    registry.AddAction("mouse_dispatcher", [](XmlNode*, const std::string&, UIBuilder&) {
        return std::unique_ptr<UI::ISmartComponentListener>(new Dispatcher);
    });

    ASSERT_TRUE(Build(Gui(R"(<components x="0" y="0" w="800" h="600">
        <cpumeter title="Cpu" real="1" x="0" y="0" w="1" h="1"/><cpumeter title="Bare" x="0" y="0" w="1" h="1"/>
        <softknob title="Soft" real="1" x="0" y="0" w="1" h="1"/></components>
        <actions><mouse_dispatcher title="Mouse"/></actions>)")))
        << mBuilder->GetLastError();
    EXPECT_NE(dynamic_cast<Meter*>(Find("Cpu")), nullptr);
    SmartComponent* bare = Find("Bare");
    ASSERT_NE(bare, nullptr);
    // The creator returned null for this element, and the factory made an ordinary component in
    // its place, so the title is still found.
    EXPECT_EQ(typeid(*bare), typeid(SmartComponent));
    EXPECT_NE(dynamic_cast<Meter*>(Find("Soft")), nullptr);
    EXPECT_NE(dynamic_cast<Dispatcher*>(mBuilder->GetContext().FindAction("Mouse")), nullptr);

    // Only the tables' tags, each once.
    EXPECT_EQ(ThrownMessage([&] { registry.AddComponent("cpumeter", meter); }),
              "component tag cpumeter registered twice");
    // Tags are compared with their case here too, as in the factory.
    EXPECT_EQ(ThrownMessage([&] { registry.AddComponent("CpuMeter", meter); }),
              "No component tag CpuMeter in the factory");
    // The tag exists, but in the table of actions. Each kind of registration accepts the tags of
    // its own table.
    EXPECT_EQ(ThrownMessage([&] { registry.AddComponent("mouse_dispatcher", meter); }),
              "No component tag mouse_dispatcher in the factory");
    EXPECT_EQ(ThrownMessage([&] {
                  registry.AddSharedComponent("predefined-style", [](UIBuilder&) { return nullptr; });
              }),
              "No shared component tag predefined-style in the factory");
}

} // namespace
} // namespace Velquin::Testing
