/*
 * Drives the librarian panel's folder tree through menus, prompts, drags and window-system clicks,
 * and checks the outcome on disk, in the settings and in the recorded dialogs. A test puts on disk
 * what the first listing should find, then calls open(), which builds processor and panel and sets
 * the browser and tree pointers the other helpers use. Answers to menus, prompts and confirmations
 * are queued in the dialogs object before the action that asks for them. Listings reach the tree
 * later, on the message loop, so a test waits for a folder's row before using its position.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "DragDescription.h"
#include "FileTreeBrowser.h"
#include "FolderFixtures.h"
#include "GuiTestSupport.h"
#include "HardwareBank.h"
#include "HostileFiles.h"
#include "NewFolderDialog.h"
#include "PanelLibrarian.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
    /** Records what the browser asks of the desktop; the trash is a folder of the test's HOME. */
    struct RecordingFileManager final : QuorFileManager
    {
        juce::Array<juce::File> revealed, trashed;
        // Set to false to make moveToTrash fail: the && then stops before moveFileTo, so the
        // folder stays where it was.
        bool trashWorks = true;

        static juce::File trashFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash/files");
        }

        bool reveal (const juce::File& folder) override
        {
            revealed.add (folder);
            return true;
        }

        bool moveToTrash (const juce::File& folder) override
        {
            // Recorded before the move is tried, so the list holds requests, including those that
            // then fail.
            trashed.add (folder);
            // A fresh HOME has no trash yet, and the move needs its target's parent to exist.
            trashFolder().createDirectory();
            return trashWorks && folder.moveFileTo (trashFolder().getChildFile (folder.getFileName()));
        }
    };

    /** Counts, per folder, the preset files opened there: a listing of the library table reads
        each file of its folder once. */
    class PresetReads
    {
    public:
        // Counting starts here: files opened earlier do not show up. A watch covers one folder and
        // not its sub-folders, so a parent and its child each need an entry. Counts are keyed by
        // the bare folder name, so the folders passed in need distinct names.
        explicit PresetReads (const juce::Array<juce::File>& folders)
        {
            for (auto& folder : folders)
                watches[inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), IN_OPEN)] = folder.getFileName();
        }

        // Closing the inotify descriptor also drops the watches made on it.
        ~PresetReads()    { close (descriptor); }

        /** Files opened in each folder since the last call. */
        std::map<juce::String, int> take()
        {
            std::map<juce::String, int> counts;
            // Events are read in place through a cast, so the buffer needs the alignment of
            // inotify_event. 4096 bytes hold many events, and at least one with the longest file
            // name.
            alignas (inotify_event) char buffer[4096];

            // The descriptor is non-blocking, so read() returns -1 once the queue is empty and the
            // loop ends. Draining the queue is what makes the next call start again from zero.
            for (ssize_t size; (size = read (descriptor, buffer, sizeof (buffer))) > 0;)
            {
                for (auto* next = buffer; next < buffer + size;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (next);

                    if ((event->mask & IN_ISDIR) == 0)   // the tree's own scans open folders only
                        ++counts[watches[event->wd]];

                    // One read can deliver several events of different lengths: each header is
                    // followed by len bytes of name, padding included.
                    next += sizeof (inotify_event) + event->len;
                }
            }

            return counts;
        }

    private:
        int descriptor = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        std::map<int, juce::String> watches;
    };

    // Boxes are recorded as title, a bar and the message, and the expected texts are built in the
    // same form.
    const juce::String errorTitle = "Error : Quor Tembrel";
    const juce::String invalidName = errorTitle + "|The name you entered is invalid.\nPlease choose a different name.";
    const juce::String takenName = errorTitle + "|The folder name you are using already exists.\nPlease choose a different name.";

    /** A librarian panel on a fresh library ("Factory Presets", "User" and the folders a test
        adds), its browser laid out at 300 x 400. */
    struct PresetsbrowserTest : ProcessorFixture
    {
        // A test may swap in another manager, but before open(), which hands this pointer to the
        // processor's setup.
        std::shared_ptr<QuorFileManager> fileManager = std::make_shared<RecordingFileManager>();
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PanelLibrarian> panel;
        // Browser and tree belong to the panel: these pointers are null until open() and dangle
        // once the panel is reset.
        Presetsbrowser* browser = nullptr;
        FileTreeBrowser* tree = nullptr;
        // Empty until open() fills them. Tests that need content on disk before the first listing
        // set root themselves, to the same path.
        juce::File root, factory, user;

        void SetUp() override
        {
            // Presets and folders left by an earlier test would add rows and change the counts.
            appFolder().getChildFile ("Presets Library").deleteRecursively();
        }

        void TearDown() override
        {
            // The panel was built on a raw pointer to the processor, so it has to go first.
            panel.reset();
            processor.reset();
        }

        /** Builds the panel; folders made beforehand appear in the tree. */
        void open (const juce::StringArray& extraFolders = {})
        {
            root = appFolder().getChildFile ("Presets Library");
            factory = root.getChildFile ("Factory Presets");
            user = root.getChildFile ("User");

            for (auto& folder : extraFolders)
                ASSERT_TRUE (root.getChildFile (folder).createDirectory());

            auto s = setup();
            // Set before the processor is constructed from this setup; a later change to
            // fileManager would not reach it.
            s.fileManager = fileManager;
            processor = std::make_unique<PluginAudioProcessor> (s);
            panel = std::make_unique<PanelLibrarian> (processor.get());
            browser = &panel->getPresetsBrowser();   // where the panel lays it out, among its neighbours
            tree = &browser->getTree();

            // The tree fills in asynchronously. Without extra folders nothing is waited for here,
            // and the caller waits for a row of its own.
            for (auto& folder : extraFolders)
                waitForRow (root.getChildFile (folder));
        }

        /** Showing the panel lists the library again; the tree rebuilds its rows once that listing
            is done and its change message has been handled. */
        void waitForListingShownAgain() const
        {
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! browser->isStillLoading(); }, 20000));
            // Shared with the callback by value, so the flag still exists if the wait times out
            // and the callback runs after this function has returned.
            auto handled = std::make_shared<std::atomic<bool>> (false);
            // Posted behind the change message that is already queued. Messages are handled in
            // order, so once this one has run the tree has rebuilt its rows.
            juce::MessageManager::callAsync ([handled] { *handled = true; });
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([handled] { return handled->load(); }));
        }

        // The cast is unchecked: it holds as long as the test has not replaced the recording
        // manager.
        RecordingFileManager& files()    { return static_cast<RecordingFileManager&> (*fileManager); }

        // Gives the row number that getItemOnRow() takes, with the root item's first child as row
        // 0, or -1 when no open row shows the folder. With A open over A1, followed by B, the
        // search for B passes A and A1 and returns 2.
        int rowOf (const juce::File& folder) const
        {
            // Counted down the open rows: asking the tree for each row in turn costs a deep chain its depth cubed.
            int row = 0;
            // A std::function, so that the lambda can call itself for the level below.
            const std::function<bool (juce::TreeViewItem&)> reaches = [&] (juce::TreeViewItem& item)
            {
                for (int i = 0; i < item.getNumSubItems(); ++i)
                {
                    auto& sub = *item.getSubItem (i);

                    // An item's unique name is the full path of its folder, so folders with the
                    // same name in different places stay apart.
                    if (sub.getUniqueName() == folder.getFullPathName())
                        return true;

                    // Counted after the comparison and before the descent: on a match, row is the
                    // folder's own number, and the children of an open row begin one further down.
                    ++row;

                    // Children of a closed row take no row, so they are neither counted nor found,
                    // even if the tree has items for them.
                    if (sub.isOpen() && reaches (sub))
                        return true;
                }

                return false;
            };

            // The condition runs the whole search before row is read, so the value returned is the
            // final count.
            return tree->getRootItem() != nullptr && reaches (*tree->getRootItem()) ? row : -1;
        }

        void waitForRow (const juce::File& folder) const
        {
            // The row is searched for afresh at each check, because a listing may have rebuilt the
            // items meanwhile. A folder under a closed row is not found and lets the wait run out.
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return rowOf (folder) >= 0; }, 20000)) << folder.getFullPathName();
        }

        void waitForNoRow (const juce::File& folder) const
        {
            // Also satisfied while the tree has no root item or a parent row is closed: it tells
            // about the rows shown, not about the disk.
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return rowOf (folder) < 0; }, 20000)) << folder.getFullPathName();
        }

        /** The middle of the folder's row, in tree coordinates. */
        juce::Point<int> pointOn (const juce::File& folder) const
        {
            // The folder must have a row by now, since the item found is used without a check.
            // Passing true gives the position relative to the tree's visible top left corner, so
            // scrolling is taken into account and a row out of view gives a point outside the
            // component.
            auto* item = tree->getItemOnRow (rowOf (folder));
            return { 60, item->getItemPosition (true).getY() + item->getItemHeight() / 2 };
        }

        /** A point of the tree below every folder row. */
        juce::Point<int> pointBelowRows() const    { return { 60, tree->getHeight() - 5 }; }

        /** Shows the panel on the desktop, where presses reach it through the window system. */
        void showOnDesktop()
        {
            // Being on the desktop gives the panel the window peer that press() sends its events
            // to.
            panel->addToDesktop (0);
            panel->setVisible (true);
            // Without this wait a test could compute points from rows that the new listing is
            // about to replace.
            waitForListingShownAgain();
        }

        /** Presses and releases a mouse button at a point of the tree, through the window system. */
        void press (juce::Point<int> where, juce::ModifierKeys button) const
        {
            // There is a peer only after showOnDesktop().
            auto* peer = tree->getPeer();
            ASSERT_NE (peer, nullptr);
            // The peer expects window coordinates, so the point goes from the tree to the screen
            // and from there into the window.
            const auto position = peer->globalToLocal (tree->localPointToGlobal (where).toFloat());
            auto time = juce::Time::currentTimeMillis();

            // Two events at the same place: the button held, which is the press, then no button,
            // which is the release. The time moves on by one between them.
            for (auto mods : { button, juce::ModifierKeys() })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, time++);
        }

        // Writes a full preset record named after the file, for tests in which the library table
        // has to list it.
        static juce::File writePreset (const juce::File& file)
        {
            SysexReader record;
            record.setPresetName (file.getFileNameWithoutExtension());
            record.ComputePresetChecksum();
            // Comes after the name and the checksum are set, so that the dump written below
            // carries both.
            record.fillMemoryFromPreset();
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
            // returning a File cannot do.
            EXPECT_TRUE (file.replaceWithData (record.getDump().getData(), record.getDump().getSize()));
            return file;
        }

        void select (const juce::File& folder)
        {
            // The second argument deselects other rows first. Listeners are notified, so the
            // browser reacts as it does to a selection made by hand.
            tree->getItemOnRow (rowOf (folder))->setSelected (true, true);
        }

        // An event for calling a handler directly, without a window. Its position is the origin,
        // so the folder meant has to be passed beside it or be already selected.
        juce::MouseEvent click (juce::ModifierKeys mods) const
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     browser, browser, now, {}, now, 1, false };
        }

        juce::MouseEvent rightClick() const    { return click (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)); }

        /** Right-clicks the folder's row and answers its menu with `choice`; returns the items shown. */
        juce::StringArray folderMenu (const juce::File& folder, int choice = 0)
        {
            // The menu opens on a later turn of the message loop, so its arrival is recognised by
            // the list growing. The default choice of 0 stands for a menu closed without picking
            // anything.
            const auto menusBefore = dialogs->menus.size();
            dialogs->menuChoices.push_back (choice);
            // A real press selects the row before the click is reported, and the menu's actions
            // are tested in that state.
            select (folder);
            browser->fileClicked (folder, rightClick());
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() > menusBefore; }));
            // Tested again because the EXPECT above does not stop the function: after a failed
            // wait the last entry would be an older menu, or the list would be empty.
            return dialogs->menus.size() > menusBefore ? dialogs->menus.back() : juce::StringArray();
        }

        void dropItems (const juce::String& description, juce::Point<int> where)
        {
            // No source component and no drag before it: the drop has to work from the description
            // and the position alone.
            tree->itemDropped ({ description, nullptr, where });
        }

        static juce::File writeFile (const juce::File& file, const juce::String& content)
        {
            // Missing parents are made too, which turns the unused path of a TemporaryFile into a
            // folder.
            file.getParentDirectory().createDirectory();
            // The "\n" keeps line endings as given; JUCE's default would write "\r\n", which would
            // spoil the shell script below.
            file.replaceWithText (content, false, false, "\n");
            return file;
        }

        juce::String setting (const char* key) const    { return processor->getSettings().getValue (key); }

        // For boxes whose text goes on with a reason or a list of names that the test does not pin
        // down.
        bool anyBoxStartsWith (const juce::String& text) const
        {
            for (auto& box : dialogs->shown)
                if (box.startsWith (text))
                    return true;

            return false;
        }
    };
}

//==============================================================================
TEST_F (PresetsbrowserTest, MenusOfferWhatTheKindOfFolderAllows)
{
    open ({ "Factory Presets/Inner", "User/Drums", "Mine" });

    const juce::StringArray all { "Open Folder Location", "New folder", "Delete", "Rename" };
    const struct { juce::String folder; juce::StringArray items; } cases[] = {
        { "Factory Presets",       { "Open Folder Location" } },
        { "User",                  { "Open Folder Location", "New folder" } },
        { "Factory Presets/Inner", all },   // only the folders themselves are protected
        { "User/Drums",            all },
        { "Mine",                  all },
    };

    for (auto& c : cases)
        EXPECT_EQ (folderMenu (root.getChildFile (c.folder)), c.items) << c.folder;

    // The browser itself receives this click, as it does for the area below the rows. Its menu is
    // a different one, with a single item spelt with a capital F.
    browser->mouseDown (rightClick());
    // One menu for each of the five cases and one for this click, so the sixth is awaited.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() == std::size (cases) + 1; }));
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "New Folder" }));
}

TEST_F (PresetsbrowserTest, TheFolderMenuOpensBesideTheClickedRow)
{
    open ({ "Mine", "User/Drums" });

    for (auto folder : { factory, root.getChildFile ("User/Drums"), root.getChildFile ("Mine") })
    {
        folderMenu (folder);
        // The menu's target area is in screen coordinates; a null source component means the
        // screen, so this brings the area into the tree's own.
        const auto area = tree->getLocalArea (nullptr, dialogs->menuOptions.back().getTargetScreenArea());
        const auto row = pointOn (folder);

        // The row's middle has to lie inside the area, whose bottom edge is exclusive.
        EXPECT_TRUE (area.getY() <= row.y && row.y < area.getBottom()) << folder.getFileName();
        EXPECT_EQ (area.getHeight(), tree->getItemOnRow (rowOf (folder))->getItemHeight()) << "the row alone, not its sub-folders";
    }
}

TEST_F (PresetsbrowserTest, ClicksOnTheWindowReachRowsAndTheAreaBelowThem)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    showOnDesktop();
    // Showing the panel listed the library again, so the row is awaited anew before its position
    // is taken.
    waitForRow (mine);

    press (pointOn (mine), juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() == 1; }));
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "Open Folder Location", "New folder", "Delete", "Rename" }));
    // The right button selects the row as well as opening its menu.
    EXPECT_EQ (tree->getSelectedFile (0), mine);

    press (pointBelowRows(), juce::ModifierKeys::leftButtonModifier);
    // A left press below the rows clears the selection and takes the remembered folder back to the
    // library root.
    EXPECT_EQ (tree->getNumSelectedFiles(), 0);
    EXPECT_EQ (setting ("LibrarianBrowserFolder"), root.getFullPathName());

    press (pointBelowRows(), juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() == 2; }));
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "New Folder" }));

    panel->removeFromDesktop();
}

TEST_F (PresetsbrowserTest, OpenFolderLocationHandsTheFolderToTheFileManager)
{
    open ({ "Mine" });

    // Uses the factory folder, for which this is the one item on offer.
    folderMenu (factory, Presetsbrowser::revealItem);

    EXPECT_EQ (files().revealed, juce::Array<juce::File> ({ factory }));
}

TEST_F (PresetsbrowserTest, OpenFolderLocationRunsNothingNamedInTheFolderName)
{
    // The desktop's own file manager, with an xdg-open that records its arguments.
    juce::TemporaryFile bin;
    ASSERT_TRUE (bin.getFile().createDirectory());
    const auto record = bin.getFile().getChildFile ("arguments");
    const auto opener = writeFile (bin.getFile().getChildFile ("xdg-open"),
                                   "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n");
    ASSERT_TRUE (opener.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (bin.getFile().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    const auto oldCwd = juce::File::getCurrentWorkingDirectory();
    // A touch run by mistake would make its file in the working directory, so that is moved to
    // where the test looks afterwards.
    bin.getFile().setAsCurrentWorkingDirectory();

    // Comes before open(), which passes the manager on. From here on files() must not be called in
    // this test.
    fileManager = QuorFileManager::createForThisMachine();
    open ({ "a$(touch x)b" });
    const auto folder = root.getChildFile ("a$(touch x)b");
    folderMenu (folder, Presetsbrowser::revealItem);

    // Waits for the closing newline and not for the file itself, which the shell creates empty
    // before printf writes to it.
    const bool opened = testsupport::runMessageLoopUntil ([&] { return record.loadFileAsString().endsWithChar ('\n'); }, 10000);
    // Working directory and PATH belong to the whole process, so both are put back before the
    // first ASSERT that could leave the test.
    oldCwd.setAsCurrentWorkingDirectory();
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    ASSERT_TRUE (opened);
    // The whole path arrives as one argument. Split at the space in its name, it would have given
    // a count of 2.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + folder.getFullPathName() + "\n");
    EXPECT_FALSE (bin.getFile().getChildFile ("x").exists());
    EXPECT_FALSE (root.getChildFile ("x").exists());
}

//==============================================================================
TEST_F (PresetsbrowserTest, NewFolderTakesALegalNameAndRefusesEmptyOrTakenOnes)
{
    open ({ "Mine" });
    const auto tooLong = juce::String::repeatedString ("n", 300);   // more than a file name may hold

    // An empty "created" means refusal, with "box" as the one message expected. In "a/b.c" the
    // slash becomes "#" and the dot "_", so the result is a single folder in the root, not "b.c"
    // inside "a".
    const struct { juce::String entered; juce::String created; juce::String box; } cases[] = {
        { "a/b.c", "a#b_c", {} },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), {}, invalidName },   // nothing left once made legal
        { "", {}, invalidName },
        { "User", {}, takenName },
        { tooLong, {}, errorTitle + "|The folder \"" + tooLong + "\" could not be created." },
    };

    for (auto& c : cases)
    {
        dialogs->shown.clear();
        dialogs->closeAll();
        // Stopped so that the check below shows that this very call started it again.
        panel->stopTimer (PanelLibrarian::browseBackTimer);
        // Counts the library's direct sub-folders, so a refused name that still made a folder
        // would be noticed whatever that folder was called.
        const auto before = root.findChildFiles (juce::File::findDirectories, false).size();
        dialogs->texts.push_back (c.entered);

        browser->mouseDown (click ({}));   // no folder selected: the library root is the parent
        panel->createNewFolder();

        // Holds for refused names too: the timer is started whether or not a folder was made.
        EXPECT_TRUE (panel->isTimerRunning (PanelLibrarian::browseBackTimer)) << c.entered;
        EXPECT_TRUE (dialogs->asked.contains ("New Folder|Please enter a name for the folder:|"));

        if (c.created.isNotEmpty())
        {
            EXPECT_TRUE (root.getChildFile (c.created).isDirectory()) << c.entered;
            EXPECT_TRUE (dialogs->shown.isEmpty()) << c.entered;
        }
        else
        {
            EXPECT_EQ (root.findChildFiles (juce::File::findDirectories, false).size(), before) << c.entered;
            // Compares the whole list, so a second message would fail the test as well.
            EXPECT_EQ (dialogs->shown, juce::StringArray ({ c.box })) << c.entered;
        }
    }
}

TEST_F (PresetsbrowserTest, NewFolderGoesIntoTheSelectedFolderAndCancelMakesNothing)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");

    dialogs->menuChoices.clear();
    dialogs->texts.push_back (juce::String ("Leads"));
    folderMenu (mine, Presetsbrowser::newFolderItem);
    EXPECT_TRUE (mine.getChildFile ("Leads").isDirectory());
    // The tree picks up the new folder by itself; the test does not call for a refresh.
    waitForRow (mine.getChildFile ("Leads"));

    // Counts through all levels, so a folder made inside "Leads" by the cancelled prompt would
    // show as well.
    const auto before = mine.findChildFiles (juce::File::findDirectories, true).size();
    folderMenu (mine, Presetsbrowser::newFolderItem);   // no answer left: cancelled
    EXPECT_EQ (mine.findChildFiles (juce::File::findDirectories, true).size(), before);
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

//==============================================================================
TEST_F (PresetsbrowserTest, RenameMakesTheNameLegalAndNeverReplacesAnything)
{
    open ({ "Mine" });
    writeFile (root.getChildFile ("notes"), "a file, not a folder");
    const auto tooLong = juce::String::repeatedString ("n", 300);

    // As with new folders, an empty "renamedTo" means refusal. In refused cases "Mine" has to stay
    // as it is.
    const struct { juce::String entered; juce::String renamedTo; juce::String box; } cases[] = {
        { "Yours", "Yours", {} },
        { "a/b.c", "a#b_c", {} },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), {}, invalidName },
        { "User", {}, takenName },    // a folder has the name
        { "notes", {}, takenName },   // a file has the name
        { tooLong, {}, errorTitle + "|The folder \"Mine\" could not be renamed." },
    };

    for (auto& c : cases)
    {
        dialogs->shown.clear();
        dialogs->closeAll();
        const auto folder = root.getChildFile ("Mine");
        // A file inside the folder shows that the folder itself moved, contents and all, and was
        // not replaced by a new empty one.
        writeFile (folder.getChildFile ("Pad.syx"), "pad");
        // After a successful case the folder was moved back by the test, so its row has to return
        // before the menu can be opened on it.
        waitForRow (folder);
        dialogs->texts.push_back (c.entered);

        folderMenu (folder, Presetsbrowser::renameItem);

        // The last part of a recorded prompt is the text its editor starts with: here the present
        // name, while a new folder starts empty.
        EXPECT_TRUE (dialogs->asked.contains ("Rename Folder|Please enter a new name :|Mine")) << c.entered;
        EXPECT_EQ (dialogs->promptPlaces.back(), QuorDialogs::PromptPlace::editorLabel) << "the label of the name's editor";

        if (c.renamedTo.isNotEmpty())
        {
            const auto renamed = root.getChildFile (c.renamedTo);
            EXPECT_EQ (renamed.getChildFile ("Pad.syx").loadFileAsString(), "pad") << c.entered;
            EXPECT_FALSE (folder.exists()) << c.entered;
            EXPECT_TRUE (dialogs->shown.isEmpty()) << c.entered;
            EXPECT_EQ (setting ("CurrentWorkingDirectory"), root.getFullPathName()) << "the table left the old path";
            EXPECT_EQ (setting ("LibrarianBrowserFolder"), root.getFullPathName());
            waitForRow (renamed);
            ASSERT_TRUE (renamed.moveFileTo (folder));   // back for the next case
            // The move back went past the browser, so it has to be told; otherwise the next case
            // would wait for a row that does not come.
            browser->refreshFolders();
        }
        else
        {
            EXPECT_TRUE (folder.getChildFile ("Pad.syx").existsAsFile()) << c.entered;
            EXPECT_EQ (dialogs->shown, juce::StringArray ({ c.box })) << c.entered;
        }
    }

    // The two names that were refused as taken still belong to what had them before.
    EXPECT_TRUE (user.isDirectory());
    EXPECT_EQ (root.getChildFile ("notes").loadFileAsString(), "a file, not a folder");
}

TEST_F (PresetsbrowserTest, NamesBeginningWithATildeStayInTheLibrary)
{
    open ({ "Mine" });
    // Built as text: JUCE's getChildFile would read "~Name" as a home folder's "Name".
    const auto inside = [] (const juce::File& folder, const juce::String& name) { return juce::File (folder.getFullPathName() + "/" + name); };

    for (auto* name : { "~Drums", "~root", "~" })   // "~root" and "~" name home folders that exist
    {
        dialogs->texts.push_back (juce::String (name));
        // Clears the selection, so that each new folder lands in the library root.
        browser->mouseDown (click ({}));
        panel->createNewFolder();
        EXPECT_TRUE (inside (root, name).isDirectory()) << name;
    }

    const auto mine = root.getChildFile ("Mine");
    writeFile (inside (mine, "~Pad.syx"), "pad");
    dialogs->texts.push_back (juce::String ("~Mine"));
    folderMenu (mine, Presetsbrowser::renameItem);
    const auto renamed = inside (root, "~Mine");
    // The file went along with its folder, and both are looked up by literal path.
    EXPECT_EQ (inside (renamed, "~Pad.syx").loadFileAsString(), "pad");

    // A preset whose file name begins with "~" moves into the folder it is dropped on.
    waitForRow (renamed);
    // The drop is aimed at the row of "User", a different folder from the one just renamed.
    dropItems (DragDescription::forLibraryFiles ({ inside (renamed, "~Pad.syx") }), pointOn (user));
    EXPECT_EQ (inside (user, "~Pad.syx").loadFileAsString(), "pad");
    EXPECT_TRUE (dialogs->shown.isEmpty()) << dialogs->shown.joinIntoString ("\n");
}

TEST_F (PresetsbrowserTest, CancellingRenameStillRefreshesTheTree)
{
    open ({ "Mine" });
    const auto late = root.getChildFile ("Late");
    ASSERT_TRUE (late.createDirectory());   // made behind the tree's back

    folderMenu (root.getChildFile ("Mine"), Presetsbrowser::renameItem);   // no text: cancelled

    // The first listing ran before "Late" existed, so its row can come only from a refresh done
    // after the cancelled prompt.
    waitForRow (late);
    EXPECT_TRUE (root.getChildFile ("Mine").isDirectory());
}

//==============================================================================
TEST_F (PresetsbrowserTest, DeleteMovesTheFolderToTheTrashOnlyWhenConfirmed)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    writeFile (mine.getChildFile ("Pad.syx"), "pad");

    dialogs->confirmations.push_back (false);
    folderMenu (mine, Presetsbrowser::deleteItem);
    EXPECT_TRUE (dialogs->asked.contains ("Warning : Quor Tembrel|Folder is about to be deleted\nAre you sure you want to move it to the trash ?"));
    // A declined question does not reach the file manager at all, and leaves the folder in place
    // for the second round.
    EXPECT_TRUE (files().trashed.isEmpty());

    dialogs->confirmations.push_back (true);
    folderMenu (mine, Presetsbrowser::deleteItem);
    EXPECT_EQ (files().trashed, juce::Array<juce::File> ({ mine }));
    EXPECT_EQ (RecordingFileManager::trashFolder().getChildFile ("Mine/Pad.syx").loadFileAsString(), "pad");
    // Opening the menu had selected "Mine" and with it the table's folder, which may not stay on a
    // path that is gone.
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), root.getFullPathName());
    waitForNoRow (mine);
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

TEST_F (PresetsbrowserTest, AFailedTrashSaysSo)
{
    open ({ "Mine" });
    files().trashWorks = false;
    dialogs->confirmations.push_back (true);

    folderMenu (root.getChildFile ("Mine"), Presetsbrowser::deleteItem);

    EXPECT_TRUE (root.getChildFile ("Mine").isDirectory());
    // Compares the beginning alone, because the message goes on after these words.
    EXPECT_TRUE (anyBoxStartsWith (errorTitle + "|The folder \"Mine\" could not be moved to the trash"));
}

//==============================================================================
TEST_F (PresetsbrowserTest, SelectionDrivesTheRememberedFolders)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");

    select (mine);
    // Two settings follow the selection: the first remembers where the tree stands, the second
    // which folder the table lists.
    EXPECT_EQ (setting ("LibrarianBrowserFolder"), mine.getFullPathName());
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), mine.getFullPathName());

    browser->mouseDown (click ({}));   // the area below the rows
    EXPECT_EQ (tree->getNumSelectedFiles(), 0);
    EXPECT_EQ (setting ("LibrarianBrowserFolder"), root.getFullPathName());
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), root.getFullPathName());
}

TEST_F (PresetsbrowserTest, BrowsingBackToTheRememberedFolderKeepsTheTableSelection)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");

    for (auto name : { "A", "B", "C" })
        writePreset (mine.getChildFile (juce::String (name) + ".syx"));

    // The table lists the whole library; browsing back relists just the remembered folder.
    browser->mouseDown (click ({}));
    // Written straight to the settings, so that the remembered folder differs from the one the
    // table lists. That is the state browsing back has to resolve.
    processor->getSettings().setValue ("LibrarianBrowserFolder", mine.getFullPathName());
    auto& library = panel->getPresetsDisplay();
    // More rows than the three presets in "Mine" prove that the table really lists the whole
    // library at this point.
    ASSERT_GT (library.getNumRows(), 3);
    juce::SparseSet<int> rows;
    // The range is half open: rows 1 and 2. Both exist in the long list and in the list of "Mine",
    // whose rows run from 0 to 2.
    rows.addRange ({ 1, 3 });
    library.getTable().setSelectedRows (rows);

    // Called directly, without waiting for the timer to run out.
    panel->timerCallback (PanelLibrarian::browseBackTimer);
    EXPECT_EQ (tree->getSelectedFile (0), mine);
    EXPECT_EQ (library.getCurrentFolder(), mine);
    EXPECT_EQ (library.getTable().getSelectedRows(), rows);
}

TEST_F (PresetsbrowserTest, AClickListsTheLibraryTableOnceForTheFolderItEndsOn)
{
    open ({ "Mine", "Other" });
    const auto mine = root.getChildFile ("Mine"), other = root.getChildFile ("Other");

    // One preset in each folder makes the number of files opened there equal to the number of
    // listings.
    for (auto& folder : { root, mine, other })
        writePreset (folder.getChildFile ("In " + folder.getFileName() + ".syx"));

    showOnDesktop();
    waitForRow (other);
    // Done before the watches exist: the first case needs another folder selected, and this
    // selection is not a click to be counted.
    select (mine);
    // "Factory Presets" and "User" are not watched, so a listing of the whole library shows up as
    // these three folders alone.
    PresetReads reads ({ root, mine, other });
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // The points are taken once for all cases, since none of the clicks opens, closes or adds a
    // row. If the first click listed the root while deselecting "Mine", its map would also hold
    // "Presets Library" and "Mine"; a repeated listing would give 2 in place of 1.
    const struct { const char* click; juce::Point<int> where; std::map<juce::String, int> reads; } cases[] = {
        { "a folder while another is selected", pointOn (other), { { "Other", 1 } } },
        { "below the rows",                     pointBelowRows(), { { "Presets Library", 1 }, { "Mine", 1 }, { "Other", 1 } } },   // the whole library
        { "a folder while none is selected",    pointOn (mine), { { "Mine", 1 } } },
    };

    for (auto& c : cases)
    {
        press (c.where, left);
        testsupport::runMessageLoopFor (200);   // a listing put off to a later turn of the loop counts too
        EXPECT_EQ (reads.take(), c.reads) << c.click;
    }

    panel->removeFromDesktop();
}

TEST_F (PresetsbrowserTest, DraggingOverRowsSelectsThemAndBelowThemHighlightsTheBackground)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    // No slots at all: hovering is tested here, and what is dragged does not matter.
    const auto description = DragDescription::forBankSlots ({});

    tree->itemDragEnter ({ description, nullptr, pointOn (user) });
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), user.getFullPathName());
    tree->itemDragMove ({ description, nullptr, pointOn (mine) });
    EXPECT_EQ (tree->getSelectedFile (0), mine);
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), mine.getFullPathName());
    EXPECT_FALSE (tree->isDraggedOverBackground());

    tree->itemDragMove ({ description, nullptr, pointBelowRows() });
    EXPECT_EQ (tree->getNumSelectedFiles(), 0);
    // Over a row the setting has changed by the time the call returns; below the rows it may
    // follow later, so it is awaited.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return setting ("CurrentWorkingDirectory") == root.getFullPathName(); }));
    ASSERT_TRUE (tree->isDraggedOverBackground());

    // A pixel near the bottom left corner, clear of the rows. The plain background is black, with
    // red equal to blue, so more red than blue means the highlight is drawn.
    const auto tinted = tree->createComponentSnapshot (tree->getLocalBounds()).getPixelAt (5, tree->getHeight() - 3);
    EXPECT_GT (tinted.getRed(), tinted.getBlue());

    tree->itemDragExit ({ description, nullptr, {} });
    EXPECT_FALSE (tree->isDraggedOverBackground());
    const auto plain = tree->createComponentSnapshot (tree->getLocalBounds()).getPixelAt (5, tree->getHeight() - 3);
    EXPECT_EQ (plain, juce::Colours::black);
}

//==============================================================================
TEST_F (PresetsbrowserTest, LibraryPresetsMoveIntoTheRowOrTheLibraryRootWithoutReplacing)
{
    open ({ "Mine", "Other" });
    const auto mine = root.getChildFile ("Mine");
    const auto pad = writeFile (mine.getChildFile ("Pad one.syx"), "pad");
    const auto bass = writeFile (mine.getChildFile ("Bass.syx"), "bass");
    const auto lead = writeFile (mine.getChildFile ("Lead.syx"), "new lead");
    writeFile (user.getChildFile ("Lead.syx"), "old lead");

    // One of the two names is already taken in "User". The drop is settled file by file: "Pad one"
    // moves, "Lead" stays.
    dropItems (DragDescription::forLibraryFiles ({ pad, lead }), pointOn (user));

    EXPECT_EQ (user.getChildFile ("Pad one.syx").loadFileAsString(), "pad");
    EXPECT_FALSE (pad.exists());
    EXPECT_EQ (user.getChildFile ("Lead.syx").loadFileAsString(), "old lead");
    // The refused file is still where the drag began, with its content intact.
    EXPECT_EQ (lead.loadFileAsString(), "new lead");
    EXPECT_TRUE (anyBoxStartsWith (errorTitle + "|These could not be placed in the folder \"User\""));
    EXPECT_EQ (setting ("CurrentWorkingDirectory"), user.getFullPathName());   // the table shows where they went

    // Below the rows, with no folder selected, the drop goes to the library root.
    select (root.getChildFile ("Other"));
    dropItems (DragDescription::forLibraryFiles ({ bass }), pointBelowRows());
    EXPECT_EQ (root.getChildFile ("Bass.syx").loadFileAsString(), "bass");
    EXPECT_FALSE (bass.exists());
    EXPECT_EQ (tree->getNumSelectedFiles(), 0);

    // A file deleted since the drag began is skipped; the one after it still moves.
    dialogs->shown.clear();
    const auto gone = writeFile (mine.getChildFile ("Gone.syx"), "gone");
    const auto keys = writeFile (mine.getChildFile ("Keys.syx"), "keys");
    // Made while both files exist, as at the start of a real drag; one is deleted afterwards.
    const auto description = DragDescription::forLibraryFiles ({ gone, keys });
    ASSERT_TRUE (gone.deleteFile());
    dropItems (description, pointOn (user));
    EXPECT_EQ (user.getChildFile ("Keys.syx").loadFileAsString(), "keys");
    EXPECT_FALSE (user.getChildFile ("Gone.syx").exists());
    // A file that has vanished is passed over without a message, unlike one whose name is taken.
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

TEST_F (PresetsbrowserTest, BankSlotsAreCopiedUnderTheirLegalPresetNames)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    auto& bank = panel->getHardwareBank();

    // Five slots read from the bank folder: slot 1 named with characters no file name takes, the others unnamed.
    for (int slot = 0; slot < 5; ++slot)
    {
        SysexReader record;
        record.setPresetName (slot == 1 ? "Brass: Hit?" : "");
        record.ComputePresetChecksum();
        record.fillMemoryFromPreset();
        ASSERT_TRUE (bank.getBankFolder().getChildFile (BankDump::slotFileName (slot)).replaceWithData (record.getDump().getData(), record.getDump().getSize()));
    }

    bank.reloadFolder();
    const auto bytesOf = [] (const juce::File& file) { juce::MemoryBlock bytes; file.loadFileAsData (bytes); return bytes; };
    const auto unnamed = bytesOf (bank.getSlotFiles()[0]), brass = bytesOf (bank.getSlotFiles()[1]);
    // With equal bytes the comparisons at the end could not tell which slot a copy came from.
    ASSERT_NE (unnamed, brass);
    ASSERT_TRUE (mine.getChildFile ("Untitled copy 1.syx").createDirectory());   // a folder also takes a name

    juce::SparseSet<int> firstTwo;
    // Half open again: slots 0 and 1.
    firstTwo.addRange ({ 0, 2 });
    // Slot 0 has no name and becomes "Untitled.syx"; slot 1 loses the colon and the question mark
    // and becomes "Brass Hit.syx".
    dropItems (DragDescription::forBankSlots (firstTwo), pointOn (mine));
    // The number at the end of the text is the slot. For slot 0 again, "Untitled" is taken by the
    // file and "Untitled copy 1" by the folder, so the copy is named "Untitled copy 2".
    dropItems ("HardwareBank0", pointOn (mine));
    dropItems ("HardwareBank9", pointOn (mine));   // no preset in that slot
    dropItems ("CategoriesEditor:1", pointOn (mine));   // no file behind a category
    EXPECT_TRUE (dialogs->shown.isEmpty());

    // Deleted after the bank was read, so the slot still counts as filled but there is nothing to
    // copy. That is reported, while an empty slot is passed over in silence.
    bank.getSlotFiles()[4].deleteFile();
    dropItems ("HardwareBank4", pointOn (mine));
    EXPECT_EQ (dialogs->shown, juce::StringArray ({ errorTitle + "|These could not be placed in the folder \"Mine\" (nothing there was replaced):\nUntitled" }));

    EXPECT_EQ (bytesOf (mine.getChildFile ("Untitled.syx")), unnamed);
    EXPECT_EQ (bytesOf (mine.getChildFile ("Brass Hit.syx")), brass);
    EXPECT_EQ (bytesOf (mine.getChildFile ("Untitled copy 2.syx")), unnamed);
    EXPECT_TRUE (mine.getChildFile ("Untitled copy 1.syx").isDirectory());
    // Counts files only, which leaves out the folder that holds "Untitled copy 1.syx".
    EXPECT_EQ (mine.findChildFiles (juce::File::findFiles, false).size(), 3);
}

TEST_F (PresetsbrowserTest, EmptyBankSlotNameGivesUntitledThenUntitledCopy1)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    auto& bank = panel->getHardwareBank();
    // Four bytes, far from a full preset: the slot counts as filled but yields no name.
    writeFile (processor->getFolders().getHardwareBankFolder().getChildFile (BankDump::slotFileName (0)), "slot");
    bank.reloadFolder();

    dropItems ("HardwareBank0", pointOn (mine));
    dropItems ("HardwareBank0", pointOn (mine));

    EXPECT_TRUE (mine.getChildFile ("Untitled.syx").existsAsFile());
    EXPECT_TRUE (mine.getChildFile ("Untitled copy 1.syx").existsAsFile());
}

TEST_F (PresetsbrowserTest, OnlyPresetFilesAreCopiedInFromTheDesktop)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    juce::TemporaryFile desktop;
    // Exactly the size of one preset dump. The bytes mean nothing, so acceptance rests on
    // extension and length.
    const auto presetBytes = juce::String::repeatedString ("p", SysexReader::dumpSize);
    // The capital extension has to be recognised and is kept in the names of the copies.
    const auto pad = writeFile (desktop.getFile().getChildFile ("Pad.SYX"), presetBytes);
    const auto notes = writeFile (desktop.getFile().getChildFile ("notes.txt"), "notes");
    // A folder with a preset's extension must not be taken for a preset file.
    ASSERT_TRUE (desktop.getFile().getChildFile ("folder.syx").createDirectory());
    const juce::StringArray dropped { notes.getFullPathName(), pad.getFullPathName(), desktop.getFile().getChildFile ("folder.syx").getFullPathName() };

    EXPECT_FALSE (tree->isInterestedInFileDrag ({ notes.getFullPathName() }));
    EXPECT_FALSE (browser->isInterestedInFileDrag ({ notes.getFullPathName() }));
    // One preset among the files is enough for the drag to be accepted; the others are left out at
    // the drop.
    EXPECT_TRUE (tree->isInterestedInFileDrag (dropped));

    const auto onMine = pointOn (mine);
    tree->filesDropped (dropped, onMine.x, onMine.y);
    // The same drop again: "Pad" is taken now, so the second copy gets a number.
    tree->filesDropped (dropped, onMine.x, onMine.y);

    EXPECT_EQ (mine.getChildFile ("Pad.SYX").loadFileAsString(), presetBytes);
    EXPECT_EQ (mine.getChildFile ("Pad copy 1.SYX").loadFileAsString(), presetBytes);
    // Folders are counted too, so neither "notes.txt" nor "folder.syx" came along.
    EXPECT_EQ (mine.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 2);
    EXPECT_TRUE (pad.existsAsFile());

    // On the browser's own area the files go to the library root.
    browser->filesDropped ({ pad.getFullPathName() }, 0, browser->getHeight() - 1);
    EXPECT_EQ (root.getChildFile ("Pad.SYX").loadFileAsString(), presetBytes);
    EXPECT_FALSE (tree->isDraggedOverBackground());
}

// A bank file among them: the library table would never list it.
TEST_F (PresetsbrowserTest, ADesktopFileTheLibraryTableCannotListIsReportedAndNotCopied)
{
    open ({ "Mine" });
    const auto mine = root.getChildFile ("Mine");
    juce::TemporaryFile desktop;
    // Four lengths that differ from one preset: a whole bank, nothing, one byte too many and four
    // banks. The length has to match exactly.
    const auto bank = writeFile (desktop.getFile().getChildFile ("Bank.syx"), juce::String::repeatedString ("b", BankDump::size));
    const auto empty = writeFile (desktop.getFile().getChildFile ("Empty.syx"), {});
    const auto longer = writeFile (desktop.getFile().getChildFile ("Longer.syx"), juce::String::repeatedString ("l", SysexReader::dumpSize + 1));
    const auto huge = writeFile (desktop.getFile().getChildFile ("Huge.syx"), juce::String::repeatedString ("h", BankDump::size * 4));

    const auto onMine = pointOn (mine);
    tree->filesDropped ({ bank.getFullPathName(), empty.getFullPathName(), longer.getFullPathName(), huge.getFullPathName() }, onMine.x, onMine.y);

    EXPECT_EQ (mine.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0);
    // Desktop files are listed with their extension, in the order they were dropped, all in one
    // box.
    EXPECT_EQ (dialogs->shown, juce::StringArray ({ "Error : Quor Tembrel|These could not be placed in the folder \"Mine\" (nothing there was replaced):\nBank.syx\nEmpty.syx\nLonger.syx\nHuge.syx" }));
}

TEST_F (PresetsbrowserTest, LinksLeadingBackIntoTheTreeAreNotDescendedIntoAndOthersAre)
{
    auto elsewhere = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("inner").createDirectory());
    // Set here because the links have to exist before open() starts the first listing.
    root = appFolder().getChildFile ("Presets Library");
    auto loop = root.getChildFile ("loop");
    ASSERT_TRUE (loop.createDirectory());

    // Three links lead to a folder that contains the link itself, directly or further up; the
    // fourth leads out of the library and has to be followed.
    const std::pair<juce::File, juce::File> links[] = {
        { loop.getChildFile ("up"), root },
        { loop.getChildFile ("self"), loop },
        { loop.getChildFile ("holder"), root.getParentDirectory() },   // holds the library
        { root.getChildFile ("outside"), elsewhere },
    };

    for (const auto& [link, target] : links)
        ASSERT_TRUE (target.createSymbolicLink (link, true)) << link.getFullPathName();

    open();
    waitForRow (root.getChildFile ("outside/inner"));
    waitForRow (loop);
    // Gives rows that should not appear the time to do so; their absence right after the first
    // listing would prove little.
    testsupport::runMessageLoopFor (300);

    for (const auto& name : { "up", "self", "holder" })
        EXPECT_LT (rowOf (loop.getChildFile (name)), 0) << name;

    // Five rows are expected: the two standard folders, "loop", "outside" and "outside/inner".
    // Following a link back would repeat the tree and soon pass 20.
    EXPECT_LT (tree->getNumRowsInTree(), 20);
}

TEST_F (PresetsbrowserTest, FoldersWhoseNamesAreNotTextGetNoRowThatLeadsElsewhere)
{
    root = appFolder().getChildFile ("Presets Library");
    const auto plain = root.getChildFile ("plain");
    ASSERT_TRUE (plain.createDirectory());

    // Read as text, the first would be "plain" and the second would lose what follows its 0xe9.
    const auto rawRoot = root.getFullPathName().toStdString() + "/";
    // Made through std::filesystem, which passes the bytes on unchanged; a juce::String would not
    // keep them.
    for (const auto* rawName : { "plain\x80x", "Caf\xe9", "Caf\xe9 inner" })
        ASSERT_TRUE (std::filesystem::create_directory (rawRoot + rawName)) << rawName;

    open();
    waitForRow (plain);
    testsupport::runMessageLoopFor (300);

    juce::StringArray topRows;

    for (int row = 0; row < tree->getNumRowsInTree(); ++row)
    {
        const auto path = tree->getItemOnRow (row)->getUniqueName().toStdString();
        // A path that was altered on its way through text would name something that does not
        // exist.
        EXPECT_TRUE (std::filesystem::is_directory (path)) << path;

        if (std::filesystem::path (path).parent_path() == root.getFullPathName().toStdString())
            topRows.add (juce::File (path).getFileName());
    }

    // The order is not the subject here. Sorting without regard to case puts "plain" between the
    // two capitals.
    topRows.sort (true);
    // A row for "plain\x80x" read as text would show up as a second "plain".
    EXPECT_EQ (topRows.joinIntoString ("|"), "Factory Presets|plain|User");
}

// JUCE's own directory scanner overruns the heap on these names: the tree must list on raw bytes.
TEST_F (PresetsbrowserTest, NamesThatAreNotTextLeaveTheOtherFoldersInNaturalOrder)
{
    root = appFolder().getChildFile ("Presets Library");

    for (auto* name : { "alpha 10", "Alpha 2", "beta", ".hidden", "beta/inner" })
        ASSERT_TRUE (root.getChildFile (name).createDirectory()) << name;

    hostilefiles::NonTextEntries raw;
    raw.make (root, "", true);
    raw.make (root, ".syx");
    raw.make (root.getChildFile ("beta"), "", true);

    // The extra folder makes open() wait for a row, so the listing has arrived before the rows are
    // compared.
    open ({ "beta/late" });

    const auto shownRows = [&]
    {
        juce::StringArray rows;

        for (int row = 0; row < tree->getNumRowsInTree(); ++row)
            rows.add (juce::File (tree->getItemOnRow (row)->getUniqueName()).getRelativePathFrom (root));

        return rows.joinIntoString ("|");
    };

    // Case is ignored and numbers compare by value: 2 comes before 10, where a comparison by
    // characters would put "10" first. The folder beginning with a dot has no row.
    const juce::String expected = "Alpha 2|alpha 10|beta|beta/inner|beta/late|Factory Presets|User";
    EXPECT_EQ (shownRows(), expected);

    // Refreshed after a new folder, the tree lists them all again.
    select (root.getChildFile ("beta"));
    dialogs->texts.push_back (juce::String ("made"));
    panel->createNewFolder();
    waitForRow (root.getChildFile ("beta/made"));
    EXPECT_EQ (shownRows(), expected.replace ("beta/late", "beta/late|beta/made"));
    // The refresh rebuilt the rows, and the selection has to be found again among the new ones.
    EXPECT_EQ (tree->getSelectedFile (0), root.getChildFile ("beta"));
}

//==============================================================================
TEST_F (PresetsbrowserTest, AWalkWithoutEndShowsItsUpperLevelsAndStopsWhenTheBrowserCloses)
{
    root = appFolder().getChildFile ("Presets Library");
    const auto samples = root.getChildFile ("Samples");
    ASSERT_TRUE (root.createDirectory());
    // The endless tree lies outside the library and is linked into it, so it is reached the way a
    // user's linked sample folder would be.
    const auto endless = folderfixtures::makeEndlessTree (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Samples"));
    ASSERT_TRUE (endless.createSymbolicLink (samples, false));

    open();
    waitForRow (samples.getChildFile ("a/b"));
    // Rows are on show although the walk has not ended: levels appear as they are found, not at
    // the end.
    EXPECT_TRUE (browser->isStillLoading());
    // The folders beside the endless one are not held up by it.
    EXPECT_GE (rowOf (user), 0);

    // The rows below come in around the selected one, which stays selected.
    select (samples);
    waitForRow (samples.getChildFile ("b/a/b"));
    EXPECT_EQ (tree->getSelectedFile (0), samples);
    EXPECT_EQ (setting ("LibrarianBrowserFolder"), samples.getFullPathName());

    panel.reset();   // with the walk going on: it stops, and nothing waits for it to end by itself
}

TEST_F (PresetsbrowserTest, ARefreshKeepsClosedRowsAndTheSelectionDeepDown)
{
    root = appFolder().getChildFile ("Presets Library");
    // A thousand folders, one inside the other; the one returned is the innermost.
    const auto deepest = folderfixtures::makeChain (root.getChildFile ("Deep"), 1000);

    open ({ "Other/Sub" });
    waitForRow (deepest);
    // Closed by hand while its child has a row, so the refresh has a state to preserve.
    tree->getItemOnRow (rowOf (root.getChildFile ("Other")))->setOpen (false);

    // A drag finds the deepest row under the mouse as any other.
    tree->itemDragMove ({ DragDescription::forBankSlots ({}), nullptr, pointOn (deepest) });
    // Fatal, because the checks after the refresh mean nothing unless this folder was selected
    // before it.
    ASSERT_EQ (tree->getSelectedFile (0), deepest);
    ASSERT_EQ (setting ("LibrarianBrowserFolder"), deepest.getFullPathName());

    const auto late = root.getChildFile ("Late");
    ASSERT_TRUE (late.createDirectory());
    browser->refreshFolders();
    // The row of "Late" proves that the new listing is on show, so what follows is checked on the
    // refreshed rows and not on the old ones.
    waitForRow (late);

    EXPECT_EQ (tree->getSelectedFile (0), deepest);
    EXPECT_GE (rowOf (root.getChildFile ("Other")), 0);
    EXPECT_LT (rowOf (root.getChildFile ("Other/Sub")), 0) << "a closed row stays closed";
    // The table, too, has to stay on the selected folder and not fall back to the library root.
    EXPECT_EQ (panel->getPresetsDisplay().getCurrentFolder(), deepest);
}
