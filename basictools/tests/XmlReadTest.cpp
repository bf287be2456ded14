/*
 * Writes small XML files or texts, reads them through the tools and compares nodes, attributes and
 * exact error messages. Files have their line breaks dropped before parsing; texts are handed to
 * an XmlTextDocument. rapidxml parses in place, so nodes point into the text they came from, and
 * that text must stay alive and unchanged for as long as the nodes are used. The flag passed along
 * with the text chooses between a strict reading, which keeps comments and checks closing tags,
 * and a lenient one.
 */
#include "XmlTestSupport.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/XMLReader/XMLReader.h"
#include "basictools/xml_tools/XmlParsing.h"
#include "basictools/xml_tools/XmlTools.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

using namespace Velquin;

namespace {

// The size is passed because rapidxml does not promise a terminating zero after a name.
std::string Name(const XmlNode* node)
{
    return std::string(node->name(), node->name_size());
}

std::string Value(const XmlNode* node)
{
    return std::string(node->value(), node->value_size());
}

// Expects a CException whose message (before the "(file:line)" suffix) is exactly `message`.
template <typename F>
void ExpectMessage(F&& call, const std::string& message)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (const CException& e)
    {
        // One character more than the message is compared, and it must be the bracket that opens
        // the position. A longer message with the expected one as its beginning therefore fails.
        EXPECT_EQ(std::string(e.what()).substr(0, message.size() + 1), message + "(");
    }
}

class XmlReadTest : public XmlTestSupport::TempFolderTest
{
protected:
    XmlDocument mDocument;
    std::string mText;
};

TEST_F(XmlReadTest, MissingOrEmptyFilesAreNotRead)
{
    EXPECT_FALSE(ReadXmlFile(PathOf("missing.xml"), mDocument, mText, false));
    EXPECT_EQ(ReadXmlRootNode(PathOf("missing.xml"), mDocument, mText, false), nullptr);
    const std::string empty = WriteFile("empty.xml", "");
    EXPECT_FALSE(ReadXmlFile(empty, mDocument, mText, false));
    // Holds only line breaks; once they are dropped nothing is left, and the file counts as empty.
    const std::string blankLines = WriteFile("blank.xml", "\n\r\n\n");
    EXPECT_FALSE(ReadXmlFile(blankLines, mDocument, mText, false));
}

TEST_F(XmlReadTest, LineBreaksAreDroppedNotTurnedIntoBlanks)
{
    const std::string path =
        WriteFile("lines.xml", "<rootnode>\r\n<item\nname=\"x\"/>\n<text>a\r\nb</text>\n<v w='1\n2'/></rootnode>\n");
    XmlNode* root = ReadXmlRootNode(path, mDocument, mText, false);
    ASSERT_NE(root, nullptr);
    XmlNode* first = root->first_node();
    ASSERT_NE(first, nullptr);
    // "<item" and "name=..." join into one longer element name.
    EXPECT_EQ(Name(first), "itemname=\"x\"");
    EXPECT_EQ(Value(GetRequiredNode(root, "text")), "ab");
    EXPECT_EQ(GetRequiredStringAttribute(GetRequiredNode(root, "v"), "w"), "12");

    // Only the CR that ends a line goes with it: one inside a line stays, and so does the first of two.
    const std::string returns = WriteFile("returns.xml", "<rootnode><text>a\r\r\nb\rc</text></rootnode>\r");
    std::string text;
    // Of "\r\r\n" the second CR goes with the LF and the first stays; the CR at the very end
    // closes the last line without an LF and goes too.
    EXPECT_EQ(ReadXmlText(returns, text), XmlFileReadStatus::Read);
    EXPECT_EQ(text, "<rootnode><text>a\rb\rc</text></rootnode>");
}

TEST_F(XmlReadTest, ByteOrderMarkAndDeclarationAreSkippedByDefault)
{
    const std::string path =
        WriteFile("bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- note --><rootnode a=\"&#xe9;&amp;\"/>");
    XmlNode* root = ReadXmlRootNode(path, mDocument, mText, false);
    ASSERT_NE(root, nullptr);
    // Neither the declaration nor the comment leaves a node behind, so the root comes first in the
    // document.
    EXPECT_EQ(mDocument.first_node(), root);
    // The character reference e9 becomes the two UTF-8 bytes C3 A9, and the amp entity a plain
    // ampersand.
    EXPECT_EQ(GetRequiredStringAttribute(root, "a"), "\xC3\xA9&");
}

TEST_F(XmlReadTest, KeepAllKeepsCommentsAndChecksClosingTags)
{
    const std::string path = WriteFile("gui.xml", "<?xml version=\"1.0\"?><!-- generated --><rootnode/>");
    XmlNode* root = ReadXmlRootNode(path, mDocument, mText, true);
    ASSERT_NE(root, nullptr);
    const XmlNode* first = mDocument.first_node();
    EXPECT_EQ(first->type(), rapidxml::node_declaration);
    EXPECT_EQ(first->next_sibling()->type(), rapidxml::node_comment);
    EXPECT_EQ(Value(first->next_sibling()), " generated ");

    const std::string mismatched = WriteFile("mismatch.xml", "<rootnode><a></b></rootnode>");
    XmlDocument lenient;
    std::string lenientText;
    EXPECT_NE(ReadXmlRootNode(mismatched, lenient, lenientText, false), nullptr);
    XmlDocument strict;
    std::string strictText;
    // The parser has read the name b when it finds the mismatch, so the excerpt starts at the ">"
    // that follows.
    ExpectMessage([&] { ReadXmlFile(mismatched, strict, strictText, true); },
                  "Failed to parse file: " + mismatched +
                      "\nwith message: \"invalid closing tag name\"\nat location: >");
}

struct ParseErrorCase
{
    const char* text;
    const char* reason;
    std::string excerpt;
};

TEST_F(XmlReadTest, ParseErrorsNameFileReasonAndExcerpt)
{
    // No ">" among the 150 characters, so only the length limit can end the excerpt.
    const std::string tail150(150, 'x');
    // The excerpt starts where the parser gave up: at the 1 of b=1, at the slash after c. For an
    // element that is never closed nothing is left, and the excerpt is empty.
    const ParseErrorCase cases[] = {
        {"hello <rootnode/>", "expected <", "hello <rootnode/>"},
        {"<rootnode><a b=1/></rootnode>", "expected ' or \"", "1/>"},
        // The excerpt stops after the first '>'.
        {"<rootnode><a b='1' c/><more/></rootnode>", "expected =", "/>"},
        {"<rootnode>", "unexpected end of data", ""},
    };
    for (const ParseErrorCase& c : cases)
    {
        const std::string path = WriteFile("bad.xml", c.text);
        XmlDocument document;
        std::string text;
        ExpectMessage([&] { ReadXmlFile(path, document, text, false); },
                      "Failed to parse file: " + path + "\nwith message: \"" + c.reason + "\"\nat location: " +
                          c.excerpt);
    }

    // At most 100 characters.
    const std::string path = WriteFile("long.xml", "<rootnode><a b=" + tail150);
    XmlDocument document;
    std::string text;
    ExpectMessage([&] { ReadXmlFile(path, document, text, false); },
                  "Failed to parse file: " + path + "\nwith message: \"expected ' or \"\"\nat location: " +
                      std::string(100, 'x'));
}

// Numbers the levels from 0, so the element with i='256' is level 257; inside goes into the
// deepest one.
std::string Nested(int levels, const std::string& inside = std::string())
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "<e i='" + std::to_string(i) + "'>";
    text += inside;
    for (int i = 0; i < levels; ++i)
        text += "</e>";
    return text;
}

TEST_F(XmlReadTest, NestingIsBoundedBeforeTheRecursiveParserRuns)
{
    XmlTextDocument deepestAccepted(Nested(kMaxXmlDepth), false);
    EXPECT_NE(deepestAccepted.GetFirstNode(), nullptr);

    // One level too many tests the limit itself. 500000 levels could exhaust the stack of a
    // recursive parser, so the count has to refuse them before parsing starts.
    for (const int levels : {kMaxXmlDepth + 1, 500000})
    {
        const std::string path = WriteFile("deep.xml", Nested(levels));
        XmlDocument document;
        std::string text;
        // Both depths give the same excerpt, because the count stops at the first element past the
        // limit.
        ExpectMessage([&] { ReadXmlFile(path, document, text, true); },
                      "Failed to parse file: " + path + "\nwith message: \"elements nested deeper than 256 levels\"" +
                          "\nat location: <e i='256'>");
    }
}

TEST_F(XmlReadTest, NestingCountFollowsTheParserGrammar)
{
    // Markup that only looks like opening tags must not count, and real levels must not hide in it.
    const std::string fakeOpenings = std::string(kMaxXmlDepth + 10, '<');
    // Ten "<" more than the limit stand in each construct, so counting them as tags would refuse
    // the text. The two attribute values also hold ">" or "/>", which must not end the tag early.
    const std::string lookalikes[] = {
        "<!--" + fakeOpenings + "-->",
        "<![CDATA[" + fakeOpenings + "]]>",
        "<?pi " + fakeOpenings + "?>",
        "<x a='" + fakeOpenings + ">'/>",
        "<x a=\"/>" + fakeOpenings + "\"/>",
        "<!DOCTYPE d [<!ELEMENT x ANY>" + fakeOpenings + "]>",
    };
    for (const std::string& inside : lookalikes)
    {
        // Comments and the declaration are skipped or kept depending on this flag, so the count
        // has to agree with the parser in both modes.
        for (const bool keepAll : {false, true})
        {
            // 255 levels leave room for the one element some lookalikes open themselves. The
            // second check puts a real x at level 257, which must still be refused.
            EXPECT_NO_THROW(XmlTextDocument(Nested(kMaxXmlDepth - 1, inside), keepAll)) << inside.substr(0, 12);
            EXPECT_THROW(XmlTextDocument(Nested(kMaxXmlDepth, "<x>" + inside + "</x>"), keepAll), CException)
                << inside.substr(0, 12);
        }
    }
    // Self-closing elements and closing tags with blanks leave the level unchanged.
    std::string siblings = "<r>";
    // 512 rounds at the same level: if a round left the count even one too high, it would pass
    // 256.
    for (int i = 0; i < 2 * kMaxXmlDepth; ++i)
        siblings += "<a/><b x='1' ></b ><c\t/>";
    EXPECT_NO_THROW(XmlTextDocument(siblings + "</r>", false));
    // A declaration may hold "?>" inside a quoted value when it is kept as a node.
    EXPECT_THROW(XmlTextDocument("<?xml v='?>'?>" + Nested(kMaxXmlDepth + 1), true), CException);
}

TEST_F(XmlReadTest, TextEndingInsideMarkupIsRefusedWithoutReadingPastIt)
{
    // Each text sits in a buffer of exactly its own size, so reading a byte past its terminating zero
    // is caught by the address sanitizer.
    const char* const endings[] = {"<!",         "<!-",   "<!--",    "<!---", "<!-- c -",     "<![CDA",
                                   "<![CDATA[x]", "<!DOC", "<!DOCTY", "<?",    "<?xm",         "<?pi ?",
                                   "<!x",        "<",     "<a",      "<a b",  "<a b='1' /",  "</"};
    for (const char* ending : endings)
    {
        for (const bool keepAll : {false, true})
        {
            // The finished rootnode makes the ending the sole reason to refuse, and its length
            // moves the string off the small buffer inside std::string to the heap.
            const std::string text = "<rootnode><p name='padding past the small string buffer'/></rootnode>" +
                                     std::string(ending);
            // Built from pointer and length to get a buffer without spare room. The standard does
            // not promise that, hence the check of the capacity.
            std::string exact(text.data(), text.size());
            ASSERT_EQ(exact.capacity(), exact.size());
            EXPECT_THROW(XmlTextDocument(std::move(exact), keepAll), CException) << ending;
        }
    }
}

TEST_F(XmlReadTest, TextDocumentSkipsTheDeclarationAndNamesItselfInErrors)
{
    // The strict flag keeps the declaration as a node, but GetFirstNode answers the first element.
    XmlTextDocument withDeclaration("<?xml version=\"1.0\"?><params><p/></params>", true);
    ASSERT_NE(withDeclaration.GetFirstNode(), nullptr);
    EXPECT_EQ(Name(withDeclaration.GetFirstNode()), "params");
    XmlTextDocument plain("<params/><other/>", false);
    EXPECT_EQ(Name(plain.GetFirstNode()), "params");
    XmlTextDocument empty("", false);
    EXPECT_EQ(empty.GetFirstNode(), nullptr);
    ExpectMessage([] { XmlTextDocument("<a>", false); },
                  "Failed to parse file: <string>\nwith message: \"unexpected end of data\"\nat location: ");
}

TEST_F(XmlReadTest, LoadTextDocumentReplacesTheHolderOnlyWhenRead)
{
    auto holder = std::make_unique<XmlTextDocument>("<old/>", false);
    // Compared by address below: a read that returns false must leave the same object in the
    // holder.
    XmlTextDocument* const old = holder.get();
    EXPECT_FALSE(LoadXmlTextDocument(PathOf("missing.xml"), holder));
    EXPECT_FALSE(LoadXmlTextDocument(WriteFile("empty.xml", ""), holder));
    EXPECT_EQ(holder.get(), old);
    EXPECT_TRUE(LoadXmlTextDocument(WriteFile("new.xml", "<new>\n<p/>\n</new>"), holder));
    ASSERT_NE(holder->GetFirstNode(), nullptr);
    EXPECT_EQ(Name(holder->GetFirstNode()), "new");
    // Malformed XML throws, while missing and empty files just answer false.
    EXPECT_THROW(LoadXmlTextDocument(WriteFile("bad.xml", "<new>"), holder), CException);
}

// Hooks itself into the process-wide CLog for as long as it lives. Keep one alive at a time, since
// the destructor clears the output whoever set it.
class CapturedLog : public CLog::Output
{
public:
    explicit CapturedLog(const std::string& confPath)
    {
        CLog::Instance().InitLog(confPath, std::string());
        CLog::Instance().SetOutput(this);
    }
    ~CapturedLog() override
    {
        // Unhooked first, so the log no longer points at this object when its members are
        // destroyed.
        CLog::Instance().SetOutput(nullptr);
        CLog::Instance().InitLog(std::string(), std::string());
    }
    void OutputLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

TEST_F(XmlReadTest, ReaderIsInvalidAndLogsWhyWhenThereIsNoRoot)
{
    const std::string noRoot = WriteFile("noroot.xml", "<other/>");
    const std::string empty = WriteFile("empty.xml", "");
    const std::string good = WriteFile("good.xml", "<!-- c --><rootnode><item path='p'/></rootnode>");
    std::vector<std::string> lines;
    {
        CapturedLog log(WriteFile("log.conf", "LogInRelease 1\n"));
        EXPECT_FALSE(XMLReader(PathOf("missing.xml")).IsValid());
        EXPECT_FALSE(XMLReader(empty).IsValid());
        // Parses well but has no rootnode, and gets the same message as the empty file; only the
        // missing file has its own.
        XMLReader reader(noRoot);
        EXPECT_FALSE(reader.IsValid());
        EXPECT_EQ(reader.GetRoot(), nullptr);
        lines = log.Lines();
    }
    ASSERT_EQ(lines.size(), 3u);
    const std::string site = "XMLReader.cpp:";
    const std::string function = " [ Velquin::XMLReader::XMLReader ] ";
    for (const std::string& line : lines)
    {
        EXPECT_NE(line.find("| gui"), std::string::npos) << line;
        EXPECT_NE(line.find("| error"), std::string::npos) << line;
        EXPECT_NE(line.find(site), std::string::npos) << line;
        EXPECT_NE(line.find(function), std::string::npos) << line;
    }
    EXPECT_NE(lines[0].find(function + " File not found : " + PathOf("missing.xml")), std::string::npos);
    EXPECT_NE(lines[1].find(function + " Error on opening XML file : " + empty), std::string::npos);
    EXPECT_NE(lines[2].find(function + " Error on opening XML file : " + noRoot), std::string::npos);

    XMLReader reader(good);
    ASSERT_TRUE(reader.IsValid());
    EXPECT_EQ(GetRequiredStringAttribute(GetRequiredNode(reader.GetRoot(), GetAttributeNameForType(0)),
                                         GetAttributeNameForType(1)),
              "p");
    // Broken XML throws out of the constructor instead of leaving an invalid reader.
    EXPECT_THROW(XMLReader(WriteFile("bad.xml", "<rootnode>")), CException);
}

TEST_F(XmlReadTest, RequiredNodesAndAttributesCarryTheCallersPosition)
{
    XmlTextDocument doc("<root a='1'>text<child/><b/></root>", false);
    const XmlNode* root = doc.GetFirstNode();
    EXPECT_EQ(Name(GetRequiredNode(root, "b")), "b");

    // The line of the GetRequiredNode call below, which the message must carry. Adding or removing
    // lines in between breaks the sum.
    const int line = __LINE__ + 3;
    try
    {
        GetRequiredNode(root, "missing");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()), "Node (missing) required not defined (" + std::string(__FILE__) + ":" +
                                             std::to_string(line) + ")");
    }
    // The blank before the bracket belongs to the node message; the attribute message has none.
    ExpectMessage([&] { GetRequiredNode(root, "missing", "mycomp"); },
                  "mycomp: Node (missing) required not defined ");
    // Only elements count, and only children.
    ExpectMessage([&] { GetRequiredNode(root->first_node("b"), "child"); }, "Node (child) required not defined ");

    EXPECT_NO_THROW(CheckRequiredAttribute(root->first_attribute("a"), "x.cpp", 1, "a"));
    try
    {
        // No attribute z exists, so a null pointer goes in; file and line are the ones given here,
        // not those of the call.
        CheckRequiredAttribute(root->first_attribute("z"), "caller.cpp", 42, "z", "ctx");
        FAIL();
    }
    catch (const CException& e)
    {
        EXPECT_EQ(std::string(e.what()), "ctx: Attribute (z) required not defined(caller.cpp:42)");
    }
    EXPECT_EQ(GetRequiredStringAttribute(root, "a"), "1");
    ExpectMessage([&] { GetRequiredStringAttribute(root, "z"); }, "Attribute (z) required not defined");
}

TEST_F(XmlReadTest, AttributeCursorWalksRepeatedAttributes)
{
    XmlTextDocument doc("<c title='a' x='1' title='b' exclude='e' title='c'/>", false);
    const XmlNode* node = doc.GetFirstNode();
    std::vector<std::string> titles;
    // With a name, Next goes to the following attribute of that name and passes over x and
    // exclude; without one it visits them all. rapidxml keeps repeated names, so the order is that
    // of the text.
    for (XmlAttributeCursor cursor = FindAttribute(node, "title"); cursor; cursor.Next())
        titles.emplace_back(cursor->value(), cursor->value_size());
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "c"}));

    std::vector<std::string> all;
    for (XmlAttributeCursor cursor = FindAttribute(node); cursor; cursor.Next())
        all.emplace_back(cursor->name(), cursor->name_size());
    EXPECT_EQ(all, (std::vector<std::string>{"title", "x", "title", "exclude", "title"}));
    EXPECT_FALSE(FindAttribute(node, "none"));
}

TEST(XmlAttributeNamesTest, KindsMapToItemListWords)
{
    EXPECT_EQ(GetAttributeNameForType(0), "item");
    EXPECT_EQ(GetAttributeNameForType(1), "path");
    EXPECT_EQ(GetAttributeNameForType(2), "id");
    EXPECT_EQ(GetAttributeNameForType(3), "name");
    ExpectMessage([] { GetAttributeNameForType(4); }, "Attribute name not defined for id 4");
    ExpectMessage([] { GetAttributeNameForType(-1); }, "Attribute name not defined for id -1");
}

struct VersionCase
{
    const char* xml;
    int major, minor, patch;
    const char* error; // CException message, or the standard exception's what()
};

TEST(XmlVersionTest, SplitsThreeLeadingIntegers)
{
    const VersionCase cases[] = {
        {"<n version='2.0.1'/>", 2, 0, 1, nullptr},
        {"<n version='1.2.3.4'/>", 1, 2, 3, nullptr},
        {"<n version=' +4.-5x.06 '/>", 4, -5, 6, nullptr},
        {"<n version='2.0'/>", 0, 0, 0, "Version without 2 . : 2.0"},
        {"<n version='2'/>", 0, 0, 0, "Version without . : 2"},
        {"<n/>", 0, 0, 0, "Attribute (version) required not defined"},
        {"<n version='a.1.2'/>", 0, 0, 0, "invalid stoi argument"},
        {"<n version='1..2'/>", 0, 0, 0, "invalid stoi argument"},
        {"<n version='1.99999999999.2'/>", 0, 0, 0, "stoi argument out of range"},
    };
    for (const VersionCase& c : cases)
    {
        XmlTextDocument doc(c.xml, false);
        // -1 is in no expected result, so a number that was not written shows up.
        int major = -1, minor = -1, patch = -1;
        if (!c.error)
        {
            EXPECT_TRUE(GetVersionAttribute(doc.GetFirstNode(), major, minor, patch));
            EXPECT_EQ(std::make_tuple(major, minor, patch), std::make_tuple(c.major, c.minor, c.patch)) << c.xml;
            continue;
        }
        try
        {
            GetVersionAttribute(doc.GetFirstNode(), major, minor, patch);
            ADD_FAILURE() << c.xml;
        }
        catch (const CException& e)
        {
            // rfind at position 0 tests for a beginning: a CException adds the position, while the
            // standard exceptions below are compared whole.
            EXPECT_EQ(std::string(e.what()).rfind(std::string(c.error) + "(", 0), 0u) << e.what();
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

struct BoolCase
{
    const char* value;
    int expected;       // 0, 1, or -1 for "throws"
    const char* quoted; // the text the error quotes
};

// The values sit at the edges of rounding: 0.5 goes to 1, 0.49 to 0, -0.5 to -1, and 2.0 is a
// whole number out of range.
const XmlConstantMap kConstants{{"HALF", 0.5}, {"LOW", 0.49}, {"TWO", 2.0}, {"MINUS", -0.5}, {"ON", 1.0}};
const StringAliasMap kDefines{{"$enabled", "ON"}, {"$wide", "TWO"}, {"$one", "1"}};

// Runs each case through `get` (attribute, label) on an attribute "flag" of a node "knob".
template <std::size_t N, typename Getter>
void ExpectBools(const BoolCase (&cases)[N], Getter get)
{
    for (const BoolCase& c : cases)
    {
        XmlTextDocument doc(std::string("<knob flag='") + c.value + "'/>", false);
        const XmlAttribute* flag = doc.GetFirstNode()->first_attribute();
        if (c.expected < 0)
            ExpectMessage([&] { get(flag, "knob"); },
                          std::string("Invalid argument for attribute flag in node knob: required 0 or 1 instead of : ") +
                              c.quoted);
        else
            EXPECT_EQ(get(flag, "knob"), c.expected == 1) << c.value;
    }
}

TEST(XmlBoolTest, GettersAcceptOnlyZeroAndOne)
{
    // "01" and " 1" are refused although they are numerically 1: the text itself must be "0" or
    // "1", and constants such as ON mean nothing here.
    const BoolCase cases[] = {{"0", 0, ""},       {"1", 1, ""},   {"", -1, ""},     {"true", -1, "true"},
                              {" 1", -1, " 1"},   {"01", -1, "01"}, {"ON", -1, "ON"}};
    ExpectBools(cases, GetBoolAttribute);
    ExpectMessage([] { GetBoolAttribute(nullptr, "knob"); }, "Attribute empty for node knob");
    ExpectMessage([] { GetBoolAttributeWithConstants(nullptr, "knob", kConstants); }, "Attribute empty for node knob");
    ExpectMessage([] { GetBoolAttributeWithDefines(nullptr, "knob", kConstants, kDefines); },
                  "Attribute empty for node knob");
}

TEST(XmlBoolTest, ConstantsAreRoundedHalfAwayFromZero)
{
    // Once a constant is found, the error quotes its rounded value, as "2" for TWO and "-1" for
    // MINUS; OFF is no constant and is quoted as written.
    const BoolCase cases[] = {{"HALF", 1, ""},  {"LOW", 0, ""},      {"ON", 1, ""},      {"1", 1, ""},
                              {"TWO", -1, "2"}, {"MINUS", -1, "-1"}, {"OFF", -1, "OFF"}};
    ExpectBools(cases, [](const XmlAttribute* a, const std::string& label) {
        return GetBoolAttributeWithConstants(a, label, kConstants);
    });
}

TEST(XmlBoolTest, DefinesResolveThroughAliasesToConstants)
{
    // "$enabled" becomes "ON" and then 1. "$one" becomes "1", but after an alias only the
    // constants are looked at and "1" is none, so the error quotes the attribute as written.
    const BoolCase cases[] = {{"1", 1, ""},       {"0", 0, ""},         {"$enabled", 1, ""}, {"HALF", 1, ""},
                              {"$wide", -1, "2"}, {"$one", -1, "$one"}, {"true", -1, "true"}};
    ExpectBools(cases, [](const XmlAttribute* a, const std::string& label) {
        return GetBoolAttributeWithDefines(a, label, kConstants, kDefines);
    });
    // "0" and "1" never look at the maps.
    XmlTextDocument doc("<knob flag='1'/>", false);
    // Both maps would turn "1" into false, so true proves they were not asked.
    EXPECT_TRUE(GetBoolAttributeWithDefines(doc.GetFirstNode()->first_attribute(), "knob", {{"1", 0.0}},
                                            {{"1", "0"}}));
}

} // namespace

TEST(XmlAttributeReaders, TextAndOptionalBooleans)
{
    std::string text = "<a t=\"x y\" on=\"1\" off=\"0\" bad=\"true\" k=\"one\"/>";
    XmlDocument document;
    // parse writes into the buffer, which is why text is not const; it must stay alive and
    // unchanged while node is read.
    document.parse<0>(text.data());
    const XmlNode* node = document.first_node("a");
    EXPECT_EQ(AttributeText(node->first_attribute("t")), "x y");
    EXPECT_EQ(AttributeText(nullptr), "");
    const XmlConstantMap constants{{"one", 1.0}};
    struct Case
    {
        const char* name;
        bool absent;
        bool expected;
    };
    // The second value is the answer for a missing attribute. "off" has true there and still gives
    // false, so a present value wins.
    for (const Case& c : {Case{"on", false, true}, Case{"off", true, false}, Case{"missing", true, true},
                          Case{"missing", false, false}})
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetOptionalBoolAttribute(node->first_attribute(c.name), "a", c.absent), c.expected);
        EXPECT_EQ(GetOptionalBoolAttributeWithConstants(node->first_attribute(c.name), "a", constants, c.absent),
                  c.expected);
    }
    EXPECT_TRUE(GetOptionalBoolAttributeWithConstants(node->first_attribute("k"), "a", constants, false));
    // Only "0" and "1" are booleans, present or not.
    EXPECT_THROW(GetOptionalBoolAttribute(node->first_attribute("bad"), "a", true), CException);
}
