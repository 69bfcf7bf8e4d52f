/*
 * Checks that a settings file gives back each text as it was set, although the framework's XML
 * format stores a value that parses as XML as an element and would cut or rewrite it. Texts at
 * risk carry a mark in front, which getText removes and getValue shows. Values nested too deeply
 * for the reader are dropped on loading and on setting alike. The tests share one path, so each
 * begins by writing or deleting the file, and they close one settings object before the next start
 * reads what it saved.
 */
#include <gtest/gtest.h>

#include "HostileFiles.h"
#include "QuorSettingsFile.h"

namespace
{
    juce::File settingsFile()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("settings/Test.prefs");
    }

    juce::PropertiesFile::Options xmlOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }
}

TEST (QuorSettingsFile, DropsOnlyTheValuesTooDeepForTheReaderWhetherLoadedOrSet)
{
    // Leaves two values the reader cannot take next to an ordinary one, which must survive their
    // removal.
    hostilefiles::writeSettingsWithDeepValues (settingsFile());

    {
        QuorSettingsFile settings (settingsFile(), xmlOptions());
        EXPECT_FALSE (settings.containsKey ("modifiedRows"));
        EXPECT_FALSE (settings.containsKey ("shareBody"));
        EXPECT_EQ (settings.getValue ("KnobBehavior"), "Rotary");
        // Read while the object is still alive and before any save() call, so the constructor
        // itself must have rewritten the file.
        const auto onDisk = settingsFile().loadFileAsString();
        EXPECT_FALSE (onDisk.contains ("modifiedRows") || onDisk.contains ("shareBody")) << "they left the file before the framework read it";
        EXPECT_TRUE (onDisk.contains ("\"KnobBehavior\" val=\"Rotary\""));

        settings.setValue ("shareSubject", hostilefiles::deeplyNestedMarkup());
        EXPECT_FALSE (settings.containsKey ("shareSubject"));

        // What the reader can take stays, markup or not.
        settings.setValue ("shareBody", "I <3 this sound");
        // The same kind of markup that is dropped elsewhere is kept here, because the leading
        // "Port " means the value does not start as XML and is never parsed as such.
        settings.setValue ("DefaultMidiInput", "Port " + hostilefiles::deeplyNestedMarkup (1000));
        EXPECT_TRUE (settings.save());
    }

    // A plain framework object reads the file, so nothing of QuorSettingsFile can hide a value
    // that was stored wrongly. The key lists are compared in order, which is the order in which
    // the values were added.
    juce::PropertiesFile saved (settingsFile(), xmlOptions());
    EXPECT_EQ (saved.getAllProperties().getAllKeys(), juce::StringArray ({ "KnobBehavior", "shareBody", "DefaultMidiInput" }));
    EXPECT_EQ (saved.getValue ("shareBody"), "I <3 this sound");
    EXPECT_EQ (saved.getValue ("DefaultMidiInput"), "Port " + hostilefiles::deeplyNestedMarkup (1000));
}

TEST (QuorSettingsFile, AFileThatMustNotBeWrittenKeepsItsValuesOnDiskAndDropsThemInMemory)
{
    juce::XmlElement properties ("PROPERTIES");
    // The first entry spells out its pair type, and the list's element type is deduced from it;
    // the bare braces after it could not supply one.
    for (auto [key, value] : { std::pair<const char*, juce::String> { "KnobBehavior", "Rotary" }, { "shareBody", hostilefiles::deeplyNestedMarkup (100) } })
    {
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
    }
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (properties.writeTo (settingsFile()));
    const auto before = settingsFile().loadFileAsString();

    auto options = xmlOptions();
    // Dropping a value normally rewrites the file. With doNotSave the value must still leave
    // memory, since the reader cannot take it, while the file keeps its exact text.
    options.doNotSave = true;
    QuorSettingsFile settings (settingsFile(), options);

    EXPECT_EQ (settings.getAllProperties().getAllKeys(), juce::StringArray ({ "KnobBehavior" }));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
}

namespace
{
    /** `depth` elements inside one another as the framework writes them: the innermost one empty. */
    juce::String writtenNesting (int depth)
    {
        // A depth of 3 gives "<a><a><a/></a></a>": two opening tags, the empty element, two
        // closing tags. The depth must be at least 1.
        return juce::String::repeatedString ("<a>", depth - 1) + "<a/>" + juce::String::repeatedString ("</a>", depth - 1);
    }

    /** A start as the processor makes it: a file that cannot be read is set aside first. */
    std::unique_ptr<QuorSettingsFile> startSettings()
    {
        // Also holds for a first start: with no file, the check passes and there is still no file
        // afterwards.
        const auto existed = settingsFile().existsAsFile();
        EXPECT_TRUE (QuorXmlGuard::setAsideIfUnreadable (settingsFile(), "PROPERTIES", QuorSettingsFile::limits));
        EXPECT_EQ (settingsFile().existsAsFile(), existed) << "the file was set aside";
        return std::make_unique<QuorSettingsFile> (settingsFile(), xmlOptions());
    }
}

TEST (QuorSettingsFile, EveryTextComesBackAsSetAfterASaveAndAStart)
{
    // Several of these parse as XML but would come back changed if stored as elements: "<a></a>"
    // as "<a/>", "  <a/>" without its spaces, single quotes as double ones, and "<b>Sam</b> from
    // the band" without its end. Others only look like markup and fail to parse. Stored as an
    // element, a nesting of 62 would reach 64 inside PROPERTIES and VALUE, and one of 64 would
    // reach 66, so a value can be shallow enough alone and too deep in the file.
    const juce::String texts[] = {
        "<!-- draft -->",
        "<!-- draft --><b>Sam</b>",
        "<!DOCTYPE x><x/>",
        juce::String::repeatedString ("<3", 70),
        "<b>Sam</b> from the band",
        "<a/>",
        "<a></a>",
        "  <a/>",
        "<a x='1'/>",
        "<b>bold</b>\r\n<i>and a line</i>",
        "",
        "plain",
        "Tom & Jerry's \"best\" <sounds>",
        "line one\r\nline two\n\ttabbed ",
        juce::String::fromUTF8 ("<p>Caf\xc3\xa9 \xe2\x99\xab \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80</p> &amp; more"),
        writtenNesting (62),
        writtenNesting (64),
        juce::String::repeatedString ("<a>", 64) + juce::String::repeatedString ("</a>", 64),
    };

    settingsFile().deleteFile();
    {
        auto settings = startSettings();

        for (int i = 0; i < (int) std::size (texts); ++i)
            settings->setValue ("text" + juce::String (i), texts[i]);

        EXPECT_TRUE (settings->save());
    }

    // Twice: what one start read, the next save must write again as it is.
    for (int start = 0; start < 2; ++start)
    {
        auto settings = startSettings();

        for (int i = 0; i < (int) std::size (texts); ++i)
        {
            const auto back = QuorSettingsFile::getText (*settings, "text" + juce::String (i));
            EXPECT_EQ (back.toStdString(), texts[i].toStdString()) << "start " << start << ", text " << i;
        }

        // Nothing was changed, so saveIfNeeded would write nothing without this flag, and the
        // second start would not test a file rewritten from loaded values.
        settings->setNeedsToBeSaved (true);
        EXPECT_TRUE (settings->saveIfNeeded());
    }
}

TEST (QuorSettingsFile, OnlyTextsTheFrameworkWouldReadOtherwiseAreMarked)
{
    settingsFile().deleteFile();
    QuorSettingsFile settings (settingsFile(), xmlOptions());
    juce::XmlElement rows ("modifiedRows");
    rows.setAttribute ("3", true);

    // Setting an element stores its one-line text. That text is already in the form the framework
    // writes, so it needs no mark; "<a/>" below is the typed equivalent.
    settings.setValue ("modifiedRows", &rows);
    settings.setValue ("typedElement", "<a/>");
    settings.setValue ("KnobBehavior", "Rotary");
    settings.setValue ("shareBody", "<b>Sam</b> from the band");
    settings.setValue ("shareSubject", "<!-- draft -->");

    EXPECT_EQ (settings.getValue ("modifiedRows"), "<modifiedRows 3=\"1\"/>");
    EXPECT_EQ (settings.getValue ("typedElement"), "<a/>");
    EXPECT_EQ (settings.getValue ("KnobBehavior"), "Rotary");
    EXPECT_EQ (settings.getValue ("shareSubject"), "<!-- draft -->") << "the framework keeps it as text";
    // The framework would keep just the first element of this text. The mark stops it from parsing
    // as XML, so it goes into an attribute whole.
    EXPECT_EQ (settings.getValue ("shareBody"), juce::String::charToString (QuorSettingsFile::textMark) + "<b>Sam</b> from the band");
    ASSERT_TRUE (settings.save());

    const auto onDisk = settingsFile().loadFileAsString();
    EXPECT_TRUE (onDisk.contains ("<VALUE name=\"modifiedRows\">")) << onDisk;
    EXPECT_TRUE (onDisk.contains ("<modifiedRows 3=\"1\"/>")) << onDisk;
    EXPECT_TRUE (onDisk.contains ("<VALUE name=\"KnobBehavior\" val=\"Rotary\"/>")) << onDisk;
    EXPECT_TRUE (onDisk.contains ("<VALUE name=\"shareSubject\" val=\"&lt;!-- draft --&gt;\"/>")) << onDisk;

    QuorSettingsFile reread (settingsFile(), xmlOptions());
    // Goes through getText, so the same call works for marked and unmarked values.
    auto flags = QuorXmlGuard::parse (QuorSettingsFile::getText (reread, "modifiedRows"), QuorSettingsFile::limits);
    ASSERT_NE (flags, nullptr);
    EXPECT_TRUE (flags->getBoolAttribute ("3"));
}

// Written as the framework wrote it for earlier versions: elements for values that read as XML,
// the rest in attributes, one element standing for a text it cut.
TEST (QuorSettingsFile, ReadsAndWritesAgainAFileOfEarlierVersions)
{
    const juce::String earlier =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
        "<PROPERTIES>\r\n"
        "  <VALUE name=\"KnobBehavior\" val=\"Rotary\"/>\r\n"
        "  <VALUE name=\"modifiedRows\">\r\n"
        "    <modifiedRows 0=\"1\" 15=\"0\"/>\r\n"
        "  </VALUE>\r\n"
        "  <VALUE name=\"shareSubject\" val=\"&lt;3 &lt;3 new pads\"/>\r\n"
        "  <VALUE name=\"shareBody\">\r\n"
        "    <b>Sam</b>\r\n"
        "  </VALUE>\r\n"
        "  <VALUE name=\"shareSenderEmail\" val=\"sam@example.com\"/>\r\n"
        "  <VALUE name=\"LibrarianBrowserFolder\" val=\"/home/sam/Presets Library/Factory &amp; More\"/>\r\n"
        "  <VALUE name=\"firmware\" val=\"1.2.3\"/>\r\n"
        "</PROPERTIES>\r\n";

    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (earlier));
    {
        // Both ways of reading must agree for an unmarked file. shareBody stays as "<b>Sam</b>":
        // what an earlier save cut off is not in the file and cannot be brought back.
        auto settings = startSettings();
        const std::pair<const char*, const char*> expected[] = {
            { "KnobBehavior", "Rotary" },
            { "modifiedRows", "<modifiedRows 0=\"1\" 15=\"0\"/>" },
            { "shareSubject", "<3 <3 new pads" },
            { "shareBody", "<b>Sam</b>" },
            { "shareSenderEmail", "sam@example.com" },
            { "LibrarianBrowserFolder", "/home/sam/Presets Library/Factory & More" },
            { "firmware", "1.2.3" },
        };

        for (auto [key, value] : expected)
        {
            EXPECT_EQ (settings->getValue (key), value) << key;
            EXPECT_EQ (QuorSettingsFile::getText (*settings, key), value) << key;
        }

        settings->setValue ("firmware", "1.2.4");
        ASSERT_TRUE (settings->save());
    }

    // Compares the whole file, so order, indentation and line ends count, as does the choice
    // between element and attribute. The version text occurs once in it, so the replacement
    // changes just the firmware line.
    EXPECT_EQ (settingsFile().loadFileAsString(), earlier.replace ("1.2.3", "1.2.4")) << "the same layout for every value";
}

TEST (QuorSettingsFile, DropsMarkupTheReaderCannotTakeShortOrMarked)
{
    const auto mark = juce::String::charToString (QuorSettingsFile::textMark);
    juce::XmlElement properties ("PROPERTIES");
    for (auto [key, value] : { std::pair<const char*, juce::String> { "KnobBehavior", "Rotary" },
                               { "shareBody", mark + hostilefiles::deeplyNestedMarkup (1000) },
                               { "shareSubject", mark + "<b>kept</b> as marked" } })
    {
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
    }
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (properties.writeTo (settingsFile()));

    QuorSettingsFile settings (settingsFile(), xmlOptions());
    EXPECT_EQ (settings.getAllProperties().getAllKeys(), juce::StringArray ({ "KnobBehavior", "shareSubject" }));
    EXPECT_EQ (QuorSettingsFile::getText (settings, "shareSubject"), "<b>kept</b> as marked");

    // The entity refers to itself twice, so expanding it would never end, although the text is
    // short.
    settings.setValue ("shareBody", "<!DOCTYPE r [<!ENTITY x \"&x;&x;\">]><r>&x;</r>");
    // Each "<3 >" has the form of an opening tag and none is closed, so this nests 101 levels. The
    // bare "<3" of a heart does not have that form and is kept.
    settings.setValue ("DefaultMidiInput", "<x>" + juce::String::repeatedString ("<3 >", 100));
    EXPECT_FALSE (settings.containsKey ("shareBody"));
    EXPECT_FALSE (settings.containsKey ("DefaultMidiInput"));
}
