/*
 * Checks the table that describes the panel's controls, first by itself and then against the
 * editor built from it. The plain tests look at row order, positions and sections without opening
 * an editor. The fixture tests open one and compare its controls with the rows index by index, so
 * the table's order is part of what is tested. The last test counts the visible controls by
 * parameter name for both positions of the envelope switch.
 */
#include "EditorTestSupport.h"

#include <map>

namespace
{
    struct EditorControls : EditorFixture {};

    /** What each kind of row must be built as. */
    bool isBuiltAs (const ControlSpec& row, juce::Component& c)
    {
        switch (row.kind)
        {
            case ControlKind::imageButton:      return dynamic_cast<juce::ImageButton*> (&c) != nullptr;
            case ControlKind::textButton:       return dynamic_cast<juce::TextButton*> (&c) != nullptr;
            case ControlKind::comboBox:         return dynamic_cast<juce::ComboBox*> (&c) != nullptr;
            case ControlKind::label:            return dynamic_cast<juce::Label*> (&c) != nullptr;
            // A slot may be of whatever component type, as long as it is not visible.
            case ControlKind::librarianSlot:    return ! c.isVisible();
            case ControlKind::knob:
            case ControlKind::rotarySwitch:     return dynamic_cast<juce::Slider*> (&c)->getSliderStyle() == juce::Slider::RotaryVerticalDrag;
            case ControlKind::linearVertical:   return dynamic_cast<juce::Slider*> (&c)->getSliderStyle() == juce::Slider::LinearVertical;
            case ControlKind::linearHorizontal: return dynamic_cast<juce::Slider*> (&c)->getSliderStyle() == juce::Slider::LinearHorizontal;
        }

        // Reached when the kind matches no case, so an unknown kind counts as a failure.
        return false;
    }

    // Gives the class name to search for in the run-time type name. Renaming one of these classes
    // means changing its text here as well.
    const char* lookName (ControlLook look)
    {
        switch (look)
        {
            case ControlLook::chickenheadX3:    return "Chickenhead_x3_LookAndFeel";
            case ControlLook::chickenheadX4:    return "Chickenhead_x4_LookAndFeel";
            case ControlLook::chickenheadX6:    return "Chickenhead_x6_LookAndFeel";
            case ControlLook::knobSmall270:     return "Knob_small_270_LookAndFeel";
            case ControlLook::knobSmall280:     return "Knob_small_280_LookAndFeel";
            case ControlLook::knobBig:          return "Knob_big_LookAndFeel";
            case ControlLook::filterPoles:      return "FilterPoles_LookAndFeel";
            case ControlLook::wheel:            return "Wheel_LookAndFeel";
            case ControlLook::quartzFont:       return "ComboboxQuartzFont";
            case ControlLook::none:             break;
        }
        return "";
    }
}

TEST (ControlTable, ListsTheNinetySixControlsOfThePanel)
{
    const auto& rows = EditorControlTable::controls();
    // ASSERT, because the checks below index rows up to 95 and would run past the end of a shorter
    // table.
    ASSERT_EQ (rows.size(), 96u);

    // Spot checks from each kind of row, by creation order.
    EXPECT_STREQ (rows[0].member, "trayButton");
    EXPECT_EQ (rows[0].bounds(), juce::Rectangle<int> (0, 634, 1024, 52));
    EXPECT_STREQ (rows[7].name, "FilterPoles");
    EXPECT_EQ (rows[7].bounds(), juce::Rectangle<int> (553, 408, 154, 25));
    EXPECT_STREQ (rows[72].member, "expandViewButton");
    EXPECT_STREQ (rows[73].name, "VolumeEGDelay");
    EXPECT_STREQ (rows[92].name, "FilterEGReset");
    EXPECT_STREQ (rows[95].member, "presetSourceButton");

    for (const auto& row : rows)
    {
        // Librarian slots and the two named rows are hidden as well but are not held to the strip
        // for name holders. That strip starts at y 693, below the tray button's row, which ends at
        // 634 + 52 = 686.
        if (row.hidden && row.kind != ControlKind::librarianSlot && juce::String (row.member) != "popValue"
             && juce::String (row.name) != "SendAll")
        {
            // Name holders lie below the visible area, each as large as the widget it names.
            EXPECT_GE (row.y, 693) << row.name;
            EXPECT_LE (row.y + row.height, 814) << row.name;
        }
    }
}

TEST (ControlTable, EveryCaptionedControlLiesInsideASection)
{
    for (const auto& row : EditorControlTable::controls())
    {
        // A caption is a C string, so a first character of 0 means that there is none.
        if (row.hidden || *row.caption == 0)
            continue;

        bool inside = false;
        for (const auto& section : EditorControlTable::sections())
            inside = inside || section.bounds().contains (row.bounds());

        EXPECT_TRUE (inside) << row.name << row.member;
    }
}

TEST_F (EditorControls, EveryRowIsBuiltOnceAtItsBoundsWithItsLook)
{
    auto& e = openEditor();
    e.setExpandView (true);
    const auto& rows = EditorControlTable::controls();
    // The loop below uses one index for both lists, so a difference in size has to stop the test
    // here.
    ASSERT_EQ (e.getControls().size(), rows.size());

    std::map<juce::String, int> ids;
    for (auto* c : e.getChildren())
        ++ids[c->getComponentID()];

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];
        auto& c = *e.getControls()[k];
        // The member name comes first and the parameter name stands in when it is empty. The
        // resulting id must be unique among the editor's children, since findChildWithID returns
        // the first match.
        const juce::String id (*row.member != 0 ? row.member : row.name);
        SCOPED_TRACE (id.toStdString());

        EXPECT_EQ (ids[id], 1);
        EXPECT_EQ (e.findChildWithID (id), &c);
        EXPECT_TRUE (isBuiltAs (row, c));

        // For these two buttons the built bounds are not compared with the table.
        if (juce::String (row.member) != "trayButton" && juce::String (row.member) != "expandViewButton")
        {
            EXPECT_EQ (c.getBounds(), row.bounds());
        }

        auto* look = &c.getLookAndFeel();
        // A component without a look of its own takes its parent's, so such a row must give the
        // editor's very object.
        if (row.look == ControlLook::none)
            EXPECT_EQ (look, &e.getLookAndFeel());
        else
            EXPECT_NE (juce::String (typeid (*look).name()).indexOf (lookName (row.look)), -1) << typeid (*look).name();

        if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        {
            EXPECT_EQ (slider->getMinimum(), row.minimum);
            EXPECT_EQ (slider->getMaximum(), row.maximum);
            EXPECT_EQ (slider->getInterval(), row.interval);
        }
    }
}

TEST_F (EditorControls, EachParameterWithAControlHasExactlyOneShownControl)
{
    for (bool amplifier : { false, true })
    {
        auto& e = openEditor();
        // Synchronous, so the envelope controls have been switched before the visible ones are
        // counted.
        child<juce::Button> (amplifier ? "amplifierButton" : "filterButton").setToggleState (true, juce::sendNotificationSync);

        std::map<juce::String, int> shown;
        for (auto* c : e.getChildren())
            if (c->isVisible() && processor->getParameterTable().getParameterIDFromName (c->getName()) >= 0)
                ++shown[c->getName()];

        // 72 parameters less the 4 on the Setup page and the 10 extended stages of the other envelope.
        EXPECT_EQ (shown.size(), 58u);
        for (const auto& [name, count] : shown)
            EXPECT_EQ (count, 1) << name;

        // Names the envelope that is not on show: with the amplifier chosen, FilterEGDelay must be
        // missing and VolumeEGDelay present once. count is used because operator[] would add the
        // missing name.
        const juce::String other (amplifier ? "FilterEG" : "VolumeEG");
        EXPECT_EQ (shown.count (other + "Delay"), 0u);
        EXPECT_EQ (shown.count ((amplifier ? "VolumeEG" : "FilterEG") + juce::String ("Delay")), 1u);
        EXPECT_EQ (shown.count ("NotePriority"), 0u);
    }
}
