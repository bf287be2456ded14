/*
 * Pins down the XML printer's output character by character, and what a save does to the target
 * file when it succeeds or fails. The print tests build or parse a tree, turn it into a string
 * through Print and compare that; the build tests look at what appending and copying put into a
 * document. The file tests save a document into a private folder, then check the return value, the
 * target's content and often the number of names in the folder. File system trouble is expected as
 * false, bad UTF-8 or excessive nesting as an exception, and old content has to survive both.
 */
#include "FifoReader.h"
#include "XmlTestSupport.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/XmlTools.h"
#include "basictools/xml_tools/XmlWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utf8cpp/utf8.h>

using namespace Velquin;

namespace {

// Exceptions of the printer pass through to the caller, and the text printed up to then is lost
// with the local stream. Tests that need that partial text call PrintXmlNode on a stream of their
// own.
std::string Print(const XmlNode* node, int indent = 0)
{
    std::ostringstream stream;
    PrintXmlNode(std::ostream_iterator<char>(stream), node, indent);
    return stream.str();
}

// The same text the printer gives for a fresh element with one attribute.
std::string PrintAttribute(const std::string& value)
{
    XmlDocument document;
    XmlNode* node = XmlAppendNode(document, "n", nullptr);
    XmlAppendAttribute(document, node, "a", value);
    return Print(node);
}

std::string PrintText(const std::string& value)
{
    XmlDocument document;
    XmlNode* node = XmlAppendNode(document, "n", nullptr);
    // The size goes along with the pointer because allocate_string, given a size, copies just that
    // many characters and adds no terminator.
    node->append_node(document.allocate_node(rapidxml::node_data, nullptr,
                                             document.allocate_string(value.c_str(), value.size()), 0, value.size()));
    return Print(node);
}

TEST(XmlPrintTest, ElementsAttributesAndTextLayout)
{
    XmlDocument document;
    EXPECT_EQ(Print(XmlAppendNode(document, "item", nullptr)), "<item/>\n");
    EXPECT_EQ(PrintText("a<b & c>d"), "<n>a&lt;b &amp; c&gt;d</n>\n");
    EXPECT_EQ(PrintText("it's \"q\"\ttab\nlf"), "<n>it&apos;s &quot;q&quot;\ttab\nlf</n>\n");

    // From here the whole document is printed. It adds a line feed of its own after its last
    // child, hence the blank line at the end that a single element lacks.
    XmlNode* root = CreateXmlDocument(&document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Print(&document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n");

    XmlNode* group = XmlAppendNodeWithAttributes(document, "group", root, "id", "7", "name", "G");
    XmlAppendNode(document, "leaf", group);
    XmlNode* text = XmlAppendNode(document, "text", group);
    // The node keeps the pointer, not a copy, which is fine for a literal. An element holding just
    // text stays on one line, while child elements get lines of their own, one tab deeper.
    text->value("hi");
    EXPECT_EQ(Print(&document), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<rootnode>\n"
                                "\t<group id=\"7\" name=\"G\">\n"
                                "\t\t<leaf/>\n"
                                "\t\t<text>hi</text>\n"
                                "\t</group>\n"
                                "</rootnode>\n"
                                "\n");
    // The indent counts tabs for the node itself: with 2 the group starts after two tabs and its
    // children after three.
    EXPECT_EQ(Print(group, 2), "\t\t<group id=\"7\" name=\"G\">\n\t\t\t<leaf/>\n\t\t\t<text>hi</text>\n\t\t</group>\n");
}

// Double quotes enclose the value unless it contains one; then single quotes do. Only the
// enclosing quote needs escaping, so it's stays raw within double quotes, while the value with
// both kinds is put in single quotes and its apostrophe becomes &apos;.
TEST(XmlPrintTest, AttributeQuotesChooseTheEnclosingQuote)
{
    const struct
    {
        const char* value;
        const char* printed;
    } cases[] = {
        {"plain", "<n a=\"plain\"/>\n"},
        {"it's", "<n a=\"it's\"/>\n"},
        {"say \"hi\"", "<n a='say \"hi\"'/>\n"},
        {"\"it's\"", "<n a='\"it&apos;s\"'/>\n"},
        {"<&>", "<n a=\"&lt;&amp;&gt;\"/>\n"},
        {"", "<n a=\"\"/>\n"},
        // A reader turns raw line feeds, returns and tabs of an attribute into blanks.
        {"two\nlines\r\tend", "<n a=\"two&#10;lines&#13;&#9;end\"/>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintAttribute(c.value), c.printed) << c.value;
}

// Each UTF-8 sequence is decoded to one code point and written in lower-case hex. For C3 A9 the
// payload bits are 3 and 0x29, and 3 * 64 + 41 = 233 gives &#xe9;. The last case takes the ends of
// the range: 0x80, the first code point beyond ASCII, and 0x10ffff, the last one of Unicode.
TEST(XmlPrintTest, NonAsciiBecomesHexadecimalReferences)
{
    const struct
    {
        std::string value;
        const char* printed;
    } cases[] = {
        {"caf\xC3\xA9", "<n>caf&#xe9;</n>\n"},
        {"\xE2\x82\xAC", "<n>&#x20ac;</n>\n"},
        {"\xF0\x9F\x98\x80!", "<n>&#x1f600;!</n>\n"},
        {"\xC2\x80\xF4\x8F\xBF\xBF", "<n>&#x80;&#x10ffff;</n>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintText(c.value), c.printed);
    EXPECT_EQ(PrintAttribute("\xC3\xA9"), "<n a=\"&#xe9;\"/>\n");
}

TEST(XmlPrintTest, InvalidUtf8StopsThePrinterWithTheLibrarysMessage)
{
    const struct
    {
        std::string value;
        const char* message;
    } cases[] = {
        {"ab\xC3", "Not enough space"},             // ends inside a sequence
        {"\xE2\x82", "Not enough space"},
        {"\x80", "Invalid UTF-8"},                  // continuation byte as lead
        {"\xFF", "Invalid UTF-8"},                  // no such lead
        {"\xC3(", "Invalid UTF-8"},                 // bad continuation
        {"\xC0\x80", "Invalid UTF-8"},              // overlong
        {"\xED\xA0\x80", "Invalid code point"},     // surrogate
        {"\xF4\x90\x80\x80", "Invalid code point"}, // above U+10FFFF
    };
    for (const auto& c : cases)
    {
        // The stream lives outside the try block so that the handler can still look at what was
        // printed before the exception.
        std::ostringstream stream;
        XmlDocument document;
        XmlNode* node = XmlAppendNode(document, "n", nullptr);
        XmlAppendAttribute(document, node, "a", c.value);
        try
        {
            PrintXmlNode(std::ostream_iterator<char>(stream), node, 0);
            // Reached when nothing was thrown. ADD_FAILURE records that and lets the loop go on
            // with the remaining cases, where FAIL would leave the test.
            ADD_FAILURE() << "printed " << stream.str();
        }
        catch (const utf8::exception& e)
        {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(stream.str().substr(0, 6), "<n a=\""); // what came before stays printed
        }
    }
}

// The flag true makes the parser keep the declaration, doctype, instruction and comment. Their <
// and & must come out unescaped, as in CDATA, where &lt; would be read back as four literal
// characters. CDATA also gets its own indented line, unlike plain text.
TEST(XmlPrintTest, KeptNodeKindsPrintVerbatim)
{
    XmlTextDocument parsed("<?xml version=\"1.0\"?><!DOCTYPE r><?pi a<b?><!-- c&d --><r><![CDATA[x<y]]></r>", true);
    EXPECT_EQ(Print(&parsed.GetDocument()), "<?xml version=\"1.0\"?>\n"
                                            "<!DOCTYPE r>\n"
                                            "<?pi a<b?>\n"
                                            "<!-- c&d -->\n"
                                            "<r>\n"
                                            "\t<![CDATA[x<y]]>\n"
                                            "</r>\n"
                                            "\n");
}

TEST(XmlBuildTest, StringsAreCopiedIntoTheDocument)
{
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    {
        std::string name = "temporary-name";
        std::string value = "temporary value";
        XmlAppendAttribute(document, XmlAppendNode(document, name, root), name, value);
        // Overwriting both strings with the same length reuses their buffers, so a node that
        // merely pointed at them would print # characters below.
        name.assign(name.size(), '#');
        value.assign(value.size(), '#');
    }
    EXPECT_EQ(Print(root), "<rootnode>\n\t<temporary-name temporary-name=\"temporary value\"/>\n</rootnode>\n");
    EXPECT_EQ(CreateXmlDocument(nullptr), nullptr);
    // A null parent yields a node that hangs nowhere in the tree, though the document's pool still
    // owns its memory.
    EXPECT_EQ(XmlAppendNode(document, "detached", nullptr)->parent(), nullptr);
}

TEST(XmlBuildTest, NodeCopyTakesAttributesAndElementsThroughAliases)
{
    XmlTextDocument styles("<style w='$w' h='2*$w' label='$w'>text<part x='$w'><inner/></part><!-- c --></style>", true);
    XmlDocument document;
    XmlNode* root = CreateXmlDocument(&document);
    const XmlNode* source = styles.GetFirstNode();

    // Aliases work on the result of earlier ones: 2*$w first becomes 2*10, which the second alias
    // turns into 20. The copy takes the new name in place of style and leaves out the source's
    // text and comment.
    XmlAppendNodeCopy(document, "merged", root, source, {{"$w", "10"}, {"2*10", "20"}});
    // With no aliases the attribute values arrive as they stand in the source.
    XmlAppendNodeCopy(document, "raw", root, source, {});
    EXPECT_EQ(Print(root), "<rootnode>\n"
                           "\t<merged w=\"10\" h=\"20\" label=\"10\">\n"
                           "\t\t<part x=\"10\">\n"
                           "\t\t\t<inner/>\n"
                           "\t\t</part>\n"
                           "\t</merged>\n"
                           "\t<raw w=\"$w\" h=\"2*$w\" label=\"$w\">\n"
                           "\t\t<part x=\"$w\">\n"
                           "\t\t\t<inner/>\n"
                           "\t\t</part>\n"
                           "\t</raw>\n"
                           "</rootnode>\n");
}

// Returns the deepest node, or the parent itself for zero levels. The loop keeps the stack flat
// however long the chain gets.
XmlNode* AppendChain(XmlDocument& document, XmlNode* parent, int levels)
{
    for (int i = 0; i < levels; ++i)
        parent = XmlAppendNode(document, "e", parent);
    return parent;
}

TEST(XmlBuildTest, CopyAndPrintRefuseNestingBeyondTheBound)
{
    XmlDocument document;
    XmlNode* top = XmlAppendNode(document, "top", nullptr);
    // The top element counts as a level too, so one less below it makes a tree of exactly
    // kMaxXmlDepth levels, the deepest that must still pass.
    AppendChain(document, top, kMaxXmlDepth - 1);
    EXPECT_NO_THROW(Print(top));
    EXPECT_NO_THROW(XmlAppendNodeCopy(document, "copy", nullptr, top, {}));

    AppendChain(document, top, 100000); // appended beside the first chain, one level deeper and far beyond
    std::ostringstream stream;
    EXPECT_THROW(PrintXmlNode(std::ostream_iterator<char>(stream), top, 0), CException);
    EXPECT_THROW(XmlAppendNodeCopy(document, "copy", nullptr, top, {}), CException);
}

// Element names, attributes and text, compared node by node.
void ExpectSameTree(const XmlNode* a, const XmlNode* b)
{
    // A fatal assertion leaves just this call, which is enough to keep a null node from being
    // dereferenced below.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a)
        return;
    EXPECT_EQ(a->type(), b->type());
    // Strings are built from pointer and size, since rapidxml does not promise a terminator after
    // a name or value.
    EXPECT_EQ(std::string(a->name(), a->name_size()), std::string(b->name(), b->name_size()));
    EXPECT_EQ(std::string(a->value(), a->value_size()), std::string(b->value(), b->value_size()));
    const XmlAttribute* x = a->first_attribute();
    const XmlAttribute* y = b->first_attribute();
    for (; x && y; x = x->next_attribute(), y = y->next_attribute())
    {
        EXPECT_EQ(std::string(x->name(), x->name_size()), std::string(y->name(), y->name_size()));
        EXPECT_EQ(std::string(x->value(), x->value_size()), std::string(y->value(), y->value_size()));
    }
    // The loop stops at the shorter list, so both must have ended together: with two attributes
    // against three, x is null and y is not. The same goes for the children below. Order counts in
    // both lists.
    EXPECT_EQ(x == nullptr, y == nullptr);
    const XmlNode* c = a->first_node();
    const XmlNode* d = b->first_node();
    for (; c && d; c = c->next_sibling(), d = d->next_sibling())
        ExpectSameTree(c, d);
    EXPECT_EQ(c == nullptr, d == nullptr);
}

// Adds a sample document to the temporary folder. The default text is split after \x9F because the
// e that follows is a hex digit and would otherwise be read as part of the escape.
class XmlWriteFileTest : public XmlTestSupport::TempFolderTest
{
protected:
    // A preference-like document with every kind of text the writer must escape.
    XmlNode* Fill(XmlDocument& document, const std::string& text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC <&> \"'")
    {
        XmlNode* root = CreateXmlDocument(&document);
        // The name contains double quotes and so is printed in single ones; the value has an
        // apostrophe, a line feed and a tab, and is printed in double quotes with two character
        // references.
        XmlAppendNodeWithAttributes(document, "pref", root, "name", "caf\xC3\xA9 \"quoted\"", "value", "it's 1\n\t2");
        XmlNode* list = XmlAppendNode(document, "list", root);
        XmlNode* item = XmlAppendNode(document, "item", list);
        XmlAppendAttribute(document, item, "path", "/home/\xF0\x9F\x98\x80/preset");
        XmlNode* textNode = XmlAppendNode(document, "text", list);
        // The text belongs to the caller and may be gone before the document is printed, so the
        // node gets a copy from the document's pool.
        textNode->value(document.allocate_string(text.c_str(), text.size()), text.size());
        return root;
    }
};

TEST_F(XmlWriteFileTest, WrittenFileIsAsciiAndReadsBackIdentically)
{
    XmlDocument original;
    Fill(original);
    const std::string path = PathOf("plugin.pref.xml");
    ASSERT_TRUE(WriteXmlFile(path, &original));

    const std::string written = ReadFile(path);
    // Where char is signed, a byte such as 0xC3 is negative and would pass as below 0x80 without
    // the cast.
    for (const char c : written)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << written;
    EXPECT_NE(written.find("name='caf&#xe9; \"quoted\"' value=\"it's 1&#10;&#9;2\""), std::string::npos) << written;
    EXPECT_NE(written.find("/home/&#x1f600;/preset"), std::string::npos) << written;
    EXPECT_NE(written.find("<text>Gr&#xfc;&#xdf;e &#x20ac; &lt;&amp;&gt; &quot;&apos;</text>"), std::string::npos);
    EXPECT_EQ(written.substr(written.size() - 3), ">\n\n"); // LF only, and the document's own last line feed

    XmlDocument readBack;
    std::string text;
    ASSERT_TRUE(ReadXmlFile(path, readBack, text, true));
    ExpectSameTree(original.first_node(), readBack.first_node());
    // Writing what was read must give the same bytes again, so neither escaping nor layout may
    // drift from one save to the next.
    const std::string again = PathOf("again.xml");
    ASSERT_TRUE(WriteXmlFile(again, &readBack));
    EXPECT_EQ(ReadFile(again), written);
}

TEST_F(XmlWriteFileTest, KeepAllReadThenWriteKeepsCommentsAndDeclaration)
{
    // Written in the printer's own layout, with tabs and the closing blank line, because the
    // comparison at the end is byte for byte.
    const std::string gui = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- generated -->\n<rootnode>\n"
                            "\t<component bounds=\"0 0 10 10\"/>\n</rootnode>\n\n";
    const std::string path = WriteFile("gui.xml", gui);
    XmlDocument document;
    std::string text;
    ASSERT_NE(ReadXmlRootNode(path, document, text, true), nullptr);
    ASSERT_TRUE(WriteXmlFile(path, &document));
    EXPECT_EQ(ReadFile(path), gui);
}

TEST_F(XmlWriteFileTest, InvalidUtf8FailsAndLeavesTheOldFileIntact)
{
    const std::string path = WriteFile("plugin.pref.xml", "old content");
    XmlDocument document;
    // The broken byte sits at the very end of the text, so printing fails after much of the
    // document has already been produced. None of that may reach the target.
    Fill(document, "fine, then broken \xC3");
    try
    {
        WriteXmlFile(path, &document);
        FAIL() << "invalid UTF-8 was written";
    }
    catch (const utf8::exception& e)
    {
        EXPECT_STREQ(e.what(), "Not enough space");
    }
    XmlDocument other;
    Fill(other, "\xFF");
    EXPECT_THROW(WriteXmlFile(path, &other), utf8::invalid_utf8);
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(FileCount(), 1u); // no temporary left behind
}

TEST_F(XmlWriteFileTest, TooDeepDocumentFailsAndLeavesTheOldFileIntact)
{
    const std::string path = WriteFile("deep.xml", "old content");
    XmlDocument document;
    // The root is a level as well, so this tree is one level deeper than the bound allows.
    AppendChain(document, CreateXmlDocument(&document), kMaxXmlDepth);
    EXPECT_THROW(WriteXmlFile(path, &document), CException);
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(XmlWriteFileTest, UnwritableTargetsReturnFalse)
{
    XmlDocument document;
    Fill(document);
    EXPECT_FALSE(WriteXmlFile(PathOf("no-such-folder/file.xml"), &document));
    EXPECT_FALSE(WriteXmlFile(PathOf("file.xml"), nullptr));
    // A folder in the way cannot be replaced.
    std::filesystem::create_directory(PathOf("folder.xml"));
    EXPECT_FALSE(WriteXmlFile(PathOf("folder.xml"), &document));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.xml")));
    // The one name is the folder itself, which also shows that the call with a null document
    // created no file.
    EXPECT_EQ(FileCount(), 1u);
}

// Lets writes beyond `bytes` fail with EFBIG for the life of the object, like a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, so keep the object's life down to the write under
    // test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Has to come before the limit is set: by default SIGXFSZ ends the process, and ignoring
        // it makes the write return an error instead.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limited = mOld;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        // The limit is lifted first, so the default signal action is never back while the low
        // limit still applies.
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

TEST_F(XmlWriteFileTest, WriteErrorIsAFailureAndTheOldFileStays)
{
    const std::string old = "<?xml version=\"1.0\"?><rootnode/>";
    const std::string path = WriteFile("plugin.pref.xml", old);
    XmlDocument document;
    Fill(document, std::string(64 * 1024, 'x')); // larger than the stream's buffer
    // Starts as true so that the check below can pass only through the result of the write.
    bool written = true;
    {
        // The inner block restores the old limit before the checks and before the second write.
        FileSizeLimit limit(4096);
        written = WriteXmlFile(path, &document);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(FileCount(), 1u);
    // With room again the same document goes through.
    EXPECT_TRUE(WriteXmlFile(path, &document));
    EXPECT_GT(ReadFile(path).size(), 64u * 1024u);
}

TEST_F(XmlWriteFileTest, ReplacedFileKeepsItsPermissions)
{
    const std::string path = WriteFile("private.xml", "old");
    ::chmod(path.c_str(), 0640);
    XmlDocument document;
    Fill(document);
    ASSERT_TRUE(WriteXmlFile(path, &document));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. 0640 differs both from the 0644 a new file
    // gets under umask 022 and from the 0600 of a mkstemp file, so it must have been carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A link in the file's place stays a link and the file it names is written; a FIFO gets the bytes and stays.
TEST_F(XmlWriteFileTest, ALinkOrAFifoInTheFilesPlaceStays)
{
    const std::string real = WriteFile("real.xml", "old");
    std::filesystem::create_symlink("real.xml", PathOf("link.xml"));
    XmlDocument document;
    Fill(document);
    ASSERT_TRUE(WriteXmlFile(PathOf("link.xml"), &document));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.xml")));
    const std::string written = ReadFile(real);
    EXPECT_NE(written.find("<rootnode>"), std::string::npos) << written;

    const std::string fifo = PathOf("pipe.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // The reader comes first, as opening a FIFO for writing normally waits until someone
        // reads.
        Velquin::Testing::FifoReader reader(fifo);
        ASSERT_TRUE(WriteXmlFile(fifo, &document));
        EXPECT_EQ(reader.Text(), written);
    }
    // symlink_status looks at the name itself and follows no link.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(fifo)));
    EXPECT_EQ(FileCount(), 3u);
}

} // namespace

// Saving what the file already holds touches nothing; any other content (even of the same length) is written.
TEST_F(XmlWriteFileTest, WriteIfChangedLeavesAFileHoldingTheSameTextUntouched)
{
    XmlDocument document;
    Fill(document, "value 1");
    const std::string path = PathOf("plugin.pref.xml");
    ASSERT_TRUE(WriteXmlFileIfChanged(path, &document)) << "no file yet";
    const std::string written = ReadFile(path);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ASSERT_TRUE(WriteXmlFileIfChanged(path, &document));
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A new inode would reveal a replaced file, a new modification time one rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    struct Case
    {
        const char* label;
        std::string onDisk;
    };
    std::string sameLength = written;
    // Offset 6 is the digit of "value 1", so the content differs in one byte while its size stays
    // equal.
    sameLength[sameLength.find("value 1") + 6] = '2';
    // The shorter content is a prefix of the right text and the longer one starts with all of it,
    // so comparing just the common part would miss both.
    for (const Case& c : {Case{"same length", sameLength}, Case{"shorter", written.substr(0, 10)},
                          Case{"longer", written + "\n"}})
    {
        WriteFile("plugin.pref.xml", c.onDisk);
        ASSERT_TRUE(WriteXmlFileIfChanged(path, &document)) << c.label;
        EXPECT_EQ(ReadFile(path), written) << c.label;
    }
}
