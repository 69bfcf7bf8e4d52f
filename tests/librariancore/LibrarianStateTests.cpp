/*
 * Drives LibrarianState through its setters and checks the change from three sides: what its
 * listeners are told, what its getters answer and what lands in the settings file. The fixture
 * supplies a PropertiesFile on disk, and every test builds its own state over settings, so marks
 * reach a later state through the stored "modifiedRows" value alone. Listeners are attached after
 * any preparation, which keeps earlier notifications out of what a test compares.
 */
#include <gtest/gtest.h>

#include "LibrarianState.h"
#include "RecordingStateListener.h"

#include <functional>

namespace
{
    // Members are initialised in the order they are declared, so settingsFile has to stay above
    // settings, whose initialiser opens it. Nothing here deletes the file: a test that expects no
    // stored marks counts on a home that starts without them.
    struct LibrarianStateTest : ::testing::Test
    {
        // In the test's own home: /tmp is shared with the sanitizer twin running beside it.
        juce::File settingsFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("state/test.prefs");
        std::unique_ptr<juce::PropertiesFile> settings = openSettings();

        // Each call builds a new PropertiesFile, which reads the file from disk. That makes it
        // usable later in a test to see what was really saved, rather than what an open object
        // still holds in memory.
        std::unique_ptr<juce::PropertiesFile> openSettings() const
        {
            settingsFile.getParentDirectory().createDirectory();
            return std::make_unique<juce::PropertiesFile> (settingsFile, juce::PropertiesFile::Options());
        }
    };
}

TEST_F (LibrarianStateTest, EachRealChangeIsToldOnceAndACallThatChangesNothingIsNotTold)
{
    const auto preset = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Lead.syx");
    using Step = std::function<void (LibrarianState&)>;
    // An empty before means the action runs on a state just built. The field told holds all
    // notifications in order, joined by ", ", so "" means silence and "slot 3, slot 15" means two
    // of them.
    struct Case { const char* name; Step before, action; const char* told; };
    const Case cases[] = {
        { "a new loaded file",        {},                                             [&] (auto& s) { s.setLoadedPresetFile (preset); },  "loaded file" },
        { "the same loaded file",     [&] (auto& s) { s.setLoadedPresetFile (preset); }, [&] (auto& s) { s.setLoadedPresetFile (preset); },  "" },
        { "new rows",                 {},                                             [] (auto& s) { s.setActiveRows (2, 7); },           "active rows" },
        { "the same rows",            [] (auto& s) { s.setActiveRows (2, 7); },       [] (auto& s) { s.setActiveRows (2, 7); },           "" },
        { "the same bank row",        [] (auto& s) { s.setActiveRows (2, 7); },       [] (auto& s) { s.setActiveBankRow (2); },           "" },
        { "a new bank row",           [] (auto& s) { s.setActiveRows (2, 7); },       [] (auto& s) { s.setActiveBankRow (5); },           "active rows" },
        { "a slot marked",            {},                                             [] (auto& s) { s.setSlotModified (3, true); },      "slot 3" },
        { "a marked slot marked",     [] (auto& s) { s.setSlotModified (3, true); },  [] (auto& s) { s.setSlotModified (3, true); },      "" },
        { "slots beyond the bank",    {},                                             [] (auto& s) { s.setSlotModified (16, true); s.setSlotModified (-1, true); }, "" },
        { "the marks cleared",        [] (auto& s) { s.setSlotModified (3, true); s.setSlotModified (15, true); },
                                                                                      [] (auto& s) { s.clearModifiedSlots(); },           "slot 3, slot 15" },
        { "no marks cleared",         {},                                             [] (auto& s) { s.clearModifiedSlots(); },           "" },
        { "the bank synced",          {},                                             [] (auto& s) { s.setBankSynced (true); },           "bank sync" },
        { "the bank synced again",    [] (auto& s) { s.setBankSynced (true); },       [] (auto& s) { s.setBankSynced (true); },           "" },
        { "the bank synced once",     {},                                             [] (auto& s) { s.setBankSyncedOnce (true); },       "bank sync" },
        { "the same synced once",     [] (auto& s) { s.setBankSyncedOnce (true); },   [] (auto& s) { s.setBankSyncedOnce (true); },       "" },
        { "requests, each told",      {},                                             [] (auto& s) { s.presetListChanged(); s.presetSelectionChanged(); s.presetListChanged(); },
                                                                                                                                          "list, selection, list" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The state is new for each case but the settings are shared, so slot marks stored by one
        // case are loaded by the next. The order of the table matters: "no marks cleared" is
        // silent because the case before it left no marks behind.
        LibrarianState state (*settings);

        // Calling an empty std::function throws, so cases without preparation are skipped here.
        if (c.before)
            c.before (state);

        RecordingStateListener listener (state);
        c.action (state);
        EXPECT_EQ (listener.told.joinIntoString (", "), c.told);
    }
}

TEST_F (LibrarianStateTest, EveryListenerReadsTheNewStateWhenTold)
{
    LibrarianState state (*settings);
    RecordingStateListener first (state), second (state);

    // The bank's row comes first and the library's second, so the two calls lead from (4, -1) to
    // (9, -1).
    state.setActiveRows (4, -1);
    state.setActiveBankRow (9);
    state.setSlotModified (6, true);

    EXPECT_EQ (first.told, second.told);
    EXPECT_EQ (state.getActiveBankRow(), 9);
    EXPECT_EQ (state.getActiveLibraryRow(), -1) << "the library's row stays when the bank's alone changes";
    EXPECT_TRUE (state.isSlotModified (6));
    // Slots run from 0 to 15. An index just outside either end reads as unmarked.
    EXPECT_FALSE (state.isSlotModified (16));
    EXPECT_FALSE (state.isSlotModified (-1));
}

TEST_F (LibrarianStateTest, EveryMarkOfASlotCountsAsAChangeEvenOfASlotAlreadyMarked)
{
    LibrarianState state (*settings);
    // Counted from here, the two marks below must add exactly 2, though the second finds the slot
    // already marked.
    const auto before = state.getSlotChangeCount (4);

    state.setSlotModified (4, true);
    state.setSlotModified (4, true);
    EXPECT_EQ (state.getSlotChangeCount (4), before + 2);

    state.setSlotModified (4, false);
    state.clearModifiedSlots();
    EXPECT_EQ (state.getSlotChangeCount (4), before + 2) << "clearing a mark is no change of the slot";
    // An exact zero, not a difference: a slot that was never marked has no changes, and neither
    // has an index outside the bank.
    EXPECT_EQ (state.getSlotChangeCount (5), 0u);
    EXPECT_EQ (state.getSlotChangeCount (16), 0u);
    EXPECT_EQ (state.getSlotChangeCount (-1), 0u);
}

TEST_F (LibrarianStateTest, AListenerRemovedWhileAnotherIsToldHearsNothingMore)
{
    LibrarianState state (*settings);
    auto later = std::make_unique<RecordingStateListener> (state);

    struct Remover final : LibrarianStateListener
    {
        std::function<void()> onRequest;
        void presetListRequested() override    { onRequest(); }
    } remover;

    // Destroys the other listener from inside the notification. A state that still held its
    // pointer would go on to call a dead object.
    remover.onRequest = [&] { later.reset(); };
    // Takes the listener out and adds it again so that it is registered after the remover. Told in
    // that order, it is still waiting its turn when it is destroyed.
    state.removeListener (later.get());
    state.addListener (&remover);
    state.addListener (later.get());

    state.presetListChanged();
    EXPECT_EQ (later, nullptr);
    // The remover was added by hand and is destroyed before the state, so it is also taken out by
    // hand.
    state.removeListener (&remover);
}

TEST_F (LibrarianStateTest, TheChangedSlotsSurviveANewStateThroughTheSettings)
{
    {
        // The inner scope ends this state before the next one is built, which leaves the settings
        // as the only path for the marks.
        LibrarianState state (*settings);
        EXPECT_FALSE (state.isSlotModified (0)) << "nothing stored yet";
        state.setSlotModified (0, true);
        state.setSlotModified (15, true);
    }

    // Stored and saved: a settings file read afresh has all 16, "0" to "15".
    settings = openSettings();
    // The new object read the file before the assignment destroyed the old one, whose destructor
    // would save. The marks must therefore have been on disk already.
    auto stored = settings->getXmlValue ("modifiedRows");
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (stored->getNumAttributes(), 16);

    for (int slot = 0; slot < 16; ++slot)
    {
        EXPECT_EQ (stored->getAttributeName (slot), juce::String (slot));
        EXPECT_EQ (stored->getAttributeValue (slot), slot == 0 || slot == 15 ? "1" : "0") << slot;
    }

    LibrarianState state (*settings);

    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ (state.isSlotModified (slot), slot == 0 || slot == 15) << slot;

    // One slot's flag written alone: the stored set changes there only, and the state not at all.
    state.storeSlotModified (3, true);
    stored = openSettings()->getXmlValue ("modifiedRows");
    EXPECT_TRUE (stored->getBoolAttribute ("3"));
    EXPECT_TRUE (stored->getBoolAttribute ("15"));
    EXPECT_FALSE (stored->getBoolAttribute ("4"));
    EXPECT_FALSE (state.isSlotModified (3));
}

TEST_F (LibrarianStateTest, DeeplyNestedMarkupAsTheChangedSlotsReadsAsNoneChanged)
{
    // Settings that never save: the framework's save would read the value too, and this is the state's own reading.
    juce::PropertiesFile::Options unsaved;
    unsaved.doNotSave = true;
    juce::PropertiesFile memoryOnly (juce::File(), unsaved);
    // Forty thousand opening tags, 120000 characters, with none closed.
    memoryOnly.setValue ("modifiedRows", juce::String::repeatedString ("<a>", 40000));   // past the reader's stack

    LibrarianState state (memoryOnly);

    for (int slot = 0; slot < 16; ++slot)
        EXPECT_FALSE (state.isSlotModified (slot)) << slot;

    state.storeSlotModified (3, true);
    const auto stored = juce::parseXML (memoryOnly.getValue ("modifiedRows"));
    ASSERT_NE (stored, nullptr);
    // With no readable set to add to, storing one slot gives a set of one attribute, not the 16
    // that marking through a state writes.
    EXPECT_EQ (stored->getNumAttributes(), 1);
    EXPECT_TRUE (stored->getBoolAttribute ("3"));
}
