/*
 * Builds and runs the Setup page, which joins fixed controls with rows made from a settings table.
 * The fixed controls are laid out first, because the rows take their positions and some sizes from
 * them. A change to a row goes through announceRowChange() to the owner's handler, while the
 * page's own switches and knob box write straight to the settings file. In the other direction
 * recallSettingsFromPrefs() copies stored values into the rows without notifying, so they are not
 * sent out again.
 */
#include "PreferencesWindow.h"
#include "BinaryData.h"
#include "PluginProcessor.h"
#include "QuorSettingsFile.h"
#include "TembrelSettingsKeys.h"
#include "PreferencesTable.h"
#include "ArtworkData.h"

namespace
{
    const juce::String editorVersion = "2.0.0";

    // Gives `control` the row's name, by which later changes and recalls find its row, and hands
    // it over to `owner`, which deletes it. The concrete type comes back, so the caller can go on
    // with the settings of that kind.
    template <typename Control>
    Control& adoptRowControl (juce::Component& page, juce::OwnedArray<Control>& owner, Control* control,
                              const juce::ValueTree& row, juce::Rectangle<int> bounds)
    {
        control->setName (row["Name"].toString());
        control->setTooltip (row["Tooltip"].toString());
        control->setBounds (bounds);
        page.addAndMakeVisible (control);
        return *owner.add (control);
    }

    // The `on` image is passed as the button's down image, which an ImageButton also draws while
    // it is toggled on, so no separate picture is needed for that state.
    void setSwitchImages (juce::ImageButton& button, const juce::Image& off, const juce::Image& on)
    {
        button.setImages (false, true, true, off, 1.0f, {}, off, 1.0f, {}, on, 1.0f, {});
    }
}

PreferencesWindow::PreferencesWindow (PluginAudioProcessor* p)
    : processor (p), settings (&p->getSettings())
{
    // The order matters: setSize() runs resized(), which gives the fixed controls the bounds that
    // addPreferencesFromTree() reads. Rows added before it would be placed from zero positions,
    // with labels of no size.
    createFixedComponents();
    setSize (451, 700);

    preferencesTree = PreferencesTable::createValueTreeFromCsvBinary (BinaryData::PREFERENCES_csv, (size_t) BinaryData::PREFERENCES_csvSize);
    addPreferencesFromTree();

    settings->setValue (TembrelSettingsKeys::hardwareIsConnected, false);
    settings->saveIfNeeded();

    // The stored names go into the boxes first, because fillMidiPortCombos() keeps and checks
    // whatever name it finds there.
    showStoredPortNames();
    fillMidiPortCombos();

    // Notified so that the stored behaviour is written back through the box's own handling.
    knobBehaviorBox.setText (settings->getValue (TembrelSettingsKeys::knobBehavior), juce::sendNotificationAsync);
    portWarningButton.setToggleState (settings->getBoolValue (TembrelSettingsKeys::midiPortWarnings, false), juce::dontSendNotification);
    echoButton.setToggleState (settings->getBoolValue (TembrelSettingsKeys::echoMidiFromHost, false), juce::dontSendNotification);
    versionLabel.setText ("Version : " + editorVersion, juce::dontSendNotification);

    for (auto* t : getTemplates())
        t->setVisible (false);
}

void PreferencesWindow::setGlobalSettingHandler (std::function<void (const juce::String&, int)> handler)
{
    onGlobalSettingChanged = std::move (handler);
}

juce::Label& PreferencesWindow::getFixedLabel (FixedLabel which) noexcept
{
    // With no default case, a compiler can warn of a label that has been forgotten here.
    // globalSettings breaks out to the final return, so every path gives a label.
    switch (which)
    {
        case FixedLabel::panelBackground:  return panelBackground;
        case FixedLabel::title:            return titleLabel;
        case FixedLabel::version:          return versionLabel;
        case FixedLabel::firmware:         return firmwareLabel;
        case FixedLabel::midiInput:        return midiInputLabel;
        case FixedLabel::midiOutput:       return midiOutputLabel;
        case FixedLabel::knobBehavior:     return knobBehaviorLabel;
        case FixedLabel::echo:             return echoLabel;
        case FixedLabel::portWarning:      return portWarningLabel;
        case FixedLabel::editorSettings:   return editorSettingsLabel;
        case FixedLabel::globalSettings:   break;
    }

    return globalSettingsLabel;
}

juce::ComboBox& PreferencesWindow::getFixedBox (FixedBox which) noexcept
{
    switch (which)
    {
        case FixedBox::midiInput:     return midiInputBox;
        case FixedBox::midiOutput:    return midiOutputBox;
        case FixedBox::knobBehavior:  break;
    }

    return knobBehaviorBox;
}

juce::ImageButton& PreferencesWindow::getFixedSwitch (FixedSwitch which) noexcept
{
    return which == FixedSwitch::echo ? echoButton : portWarningButton;
}

std::array<juce::Component*, 5> PreferencesWindow::getTemplates() noexcept
{
    return { &templateImageButton, &templateLabel, &templateComboBox, &templateSlider, &templateNumSlider };
}

//==============================================================================
void PreferencesWindow::createFixedComponents()
{
    // Added first, so it lies behind the controls added later. It may be declared opaque because
    // its colour has full alpha.
    addLabel (panelBackground, {}, 15.0f);
    panelBackground.setColour (juce::Label::backgroundColourId, juce::Colour (0xff414141));
    panelBackground.setOpaque (true);

    doneButton.setButtonText ("Done");
    doneButton.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
    doneButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    addLabel (titleLabel, "PREFERENCES", 16.0f);
    addLabel (versionLabel, "Version : " + editorVersion, 14.0f);
    addComboBox (midiOutputBox);
    addComboBox (midiInputBox);
    for (auto* box : { &midiOutputBox, &midiInputBox })
    {
        box->setTextWhenNothingSelected ("Please choose...");
        // A light ground, so that the black (listed) and red (vanished) port names read.
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::whitesmoke);
        box->setColour (juce::ComboBox::arrowColourId, juce::Colours::black);
    }
    addLabel (midiInputLabel, "MIDI Input :");
    addLabel (midiOutputLabel, "MIDI Output :");

    // Has to come before the addSwitch() calls below, which copy their pictures from this button.
    setSwitchImages (templateImageButton,
                     juce::ImageCache::getFromMemory (ArtworkData::onOffButton_off_png, ArtworkData::onOffButton_off_pngSize),
                     juce::ImageCache::getFromMemory (ArtworkData::onOffButton_on_png, ArtworkData::onOffButton_on_pngSize));
    addChildComponent (templateImageButton);
    addLabel (templateLabel, {});
    addComboBox (templateComboBox);

    addLabel (firmwareLabel, "Firmware : Hardware Disconnected", 14.0f);
    addComboBox (knobBehaviorBox);
    // The item text itself is what gets stored, and the constructor selects by text, so renaming
    // an item would leave an older stored value without a match.
    knobBehaviorBox.addItem ("Rotary", 1);
    knobBehaviorBox.addItem ("Vertical", 2);
    knobBehaviorBox.setTextWhenNothingSelected ({});
    knobBehaviorBox.addListener (this);
    addLabel (knobBehaviorLabel, "Knob Behavior :");
    addSwitch (portWarningButton, "Activate a warning message when the midi port is unreachable");
    addLabel (portWarningLabel, "MIDI Port Warning :");
    addLabel (editorSettingsLabel, "Editor Settings", 16.0f);
    addLabel (globalSettingsLabel, "Tembrel Global Settings", 16.0f);
    addChildComponent (templateSlider);
    addChildComponent (templateNumSlider);
    addSwitch (echoButton, "Echo MIDI received from DAW to MIDI output");
    addLabel (echoLabel, "Echo MIDI from Host :");
}

void PreferencesWindow::addLabel (juce::Label& label, const juce::String& text, float fontSize)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontSize));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (label);
}

void PreferencesWindow::addComboBox (juce::ComboBox& box)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNoChoicesAvailable ("(no choices)");
    addAndMakeVisible (box);
}

void PreferencesWindow::addSwitch (juce::ImageButton& button, const juce::String& tooltip)
{
    setSwitchImages (button, templateImageButton.getNormalImage(), templateImageButton.getDownImage());
    button.setTooltip (tooltip);
    button.setClickingTogglesState (true);
    button.addListener (this);
    addAndMakeVisible (button);
}

//==============================================================================
void PreferencesWindow::addPreferencesFromTree()
{
    // Deleting a component also removes it from its parent, so a rebuild does not stack new rows
    // on old ones. Do not call this from a callback of a row control, which would be deleted while
    // still running.
    rowLabels.clear();
    rowComboBoxes.clear();
    rowImageButtons.clear();
    rowTextButtons.clear();
    rowSliders.clear();
    rowNumSliders.clear();

    // With the panel at x 100 and the MIDI output box at y 175, hardware rows start at (580, 150)
    // and their controls at x 730; the next hardware row sits at y 175.
    juce::Point<int> hardwareColumn { panelBackground.getX() + 480, midiOutputBox.getY() - 25 };
    juce::Point<int> softwareColumn { panelBackground.getX() + 30, midiOutputBox.getY() + 25 };

    for (const auto& row : preferencesTree)
    {
        // Whatever is not marked "Software" goes to the hardware column, a row without a field
        // included. `column` is a reference, so only the chosen column moves down, and `position`
        // keeps the line from before the move.
        auto& column = row["Field"].toString() == "Software" ? softwareColumn : hardwareColumn;
        auto position = column;
        column.y += 25;

        auto* label = rowLabels.add (new juce::Label());
        addLabel (*label, row["Description"].toString() + " :");
        label->setBounds (position.x, position.y, templateLabel.getWidth(), templateLabel.getHeight());

        addRowControl (row, position.translated (150, 0));
    }
}

// Makes the control that the row's kind asks for and wires it to this page. An unknown kind makes
// none: the row still has its label and takes up its line.
void PreferencesWindow::addRowControl (const juce::ValueTree& row, juce::Point<int> at)
{
    auto kind = row["JuceControl"].toString();

    if (kind == "ComboBox")
    {
        auto& box = adoptRowControl (*this, rowComboBoxes, new juce::ComboBox(), row, { at.x, at.y + 2, 115, 15 });
        box.setEditableText (false);
        box.setJustificationType (juce::Justification::centredLeft);
        box.setTextWhenNothingSelected ({});
        box.setTextWhenNoChoicesAvailable ("(no choices)");
        // Ids start at 1 because a combo box uses 0 for nothing selected. The instrument's values
        // start at 0, so the third item has id 3 and is sent as 2.
        box.addItemList (PreferencesTable::itemsOf (row), 1);
        box.addListener (this);
    }
    else if (kind == "ImageButton")
    {
        auto& button = adoptRowControl (*this, rowImageButtons, new juce::ImageButton(), row, { at.x, at.y, 37, 20 });
        setSwitchImages (button, templateImageButton.getNormalImage(), templateImageButton.getDownImage());
        button.setClickingTogglesState (true);
        button.addListener (this);
    }
    else if (kind == "TextButton")
    {
        auto& button = adoptRowControl (*this, rowTextButtons, new juce::TextButton(), row,
                                        { at.x, at.y, templateImageButton.getWidth(), templateImageButton.getHeight() });
        button.setClickingTogglesState (true);
        // Matches the initial toggle state, which is off. From here on buttonClicked() and
        // recallRow() have to change the caption along with the state.
        button.setButtonText ("OFF");
        button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                  | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2a2a));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffcecece));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff3f3f3));
        button.addListener (this);
    }
    else if (kind == "Slider")
    {
        auto& slider = adoptRowControl (*this, rowSliders, new juce::Slider(), row, { at.x, at.y, 100, 24 });
        slider.setRange (0.0, 100.0, 1.0);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 30, 16);
        slider.addListener (this);
    }
    else if (kind == "NumSlider")
    {
        auto& field = adoptRowControl (*this, rowNumSliders, new NumSlider (row["Name"].toString()), row, { at.x, at.y, 37, 17 });
        field.setColours (juce::Colours::black, juce::Colours::whitesmoke, juce::Colours::darkgrey,
                          juce::Colours::black, juce::Colours::black, juce::Colours::whitesmoke);
        // Without this the field would keep NumSlider's own range of 0 to 127, and a recalled
        // value would be limited to that.
        const auto range = PreferencesTable::valueRangeOf (row);
        field.setRange ((float) range.getStart(), (float) range.getEnd());
        field.setChangeListener (this);
    }
}

//==============================================================================
void PreferencesWindow::resized()
{
    auto panel = getLocalBounds().reduced (100);
    panelBackground.setBounds (panel);
    // One and a half button widths in from the right edge leaves about half a button of margin:
    // with the panel's right edge at 900, x is 793 and the button ends at 864.
    doneButton.setBounds ((int) (panel.getRight() - 1.5 * 71), panel.getBottom() - 48, 71, 24);
    titleLabel.setSize (96, 24);
    titleLabel.setCentrePosition (juce::roundToInt (getWidth() * 0.5f), juce::roundToInt (getHeight() * 0.06f));
    // The version line hangs off the Done button and the firmware line off the version line, so
    // these three keep this order.
    versionLabel.setBounds (panel.getX() + 30, doneButton.getY() + 5, 128, 14);
    firmwareLabel.setBounds (versionLabel.getX(), versionLabel.getY() - 14, 180, 14);

    // Fixed coordinates work here because the panel's corner is at (100, 100) for any page size.
    // The y of the MIDI output box also anchors both columns of table rows, so moving it shifts
    // them at the next build.
    midiInputLabel.setBounds (130, 150, 150, 13);
    midiInputBox.setBounds (280, 150, 115, 15);
    midiOutputLabel.setBounds (130, 175, 150, 13);
    midiOutputBox.setBounds (280, 175, 115, 15);
    knobBehaviorLabel.setBounds (130, 200, 94, 13);
    knobBehaviorBox.setBounds (280, 200, 115, 15);
    echoLabel.setBounds (130, 225, 110, 13);
    echoButton.setBounds (280, 221, 37, 20);
    portWarningLabel.setBounds (130, 249, 110, 13);
    portWarningButton.setBounds (280, 247, 37, 20);
    editorSettingsLabel.setBounds (200, 103, 128, 24);
    globalSettingsLabel.setBounds (624, 103, 216, 32);

    templateImageButton.setBounds (816, 72, 37, 20);
    templateLabel.setBounds (816, 48, 150, 13);
    templateComboBox.setBounds (816, 104, 115, 15);
    templateSlider.setBounds (815, 128, 100, 24);
    templateNumSlider.setBounds (816, 160, 37, 17);

    // This runs from the constructor and again from the owner's setBounds(), and the second run
    // restarts the fade with the final bounds. fadeIn() leaves a page alone that is already
    // visible at full opacity, so later resizes do not fade it again.
    if (settings->getBoolValue (TembrelSettingsKeys::preferencesShouldFade, false))
        animator.fadeIn (this, 250);
}

void PreferencesWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc0000000));

    // Two pixels larger than the panel on each side, since the panel is a child and covers what is
    // painted under it. The 3-pixel line around x 98 spans 96.5 to 99.5, just clear of the panel
    // at 100.
    auto frame = getLocalBounds().reduced (98).toFloat();
    g.setColour (juce::Colours::darkgrey.withAlpha (0.8f));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (frame, 5.0f, 3.0f);

    auto title = titleLabel.getBounds();
    g.drawRoundedRectangle (juce::Rectangle<int> (title.getX() - 10, title.getY() - 5, title.getWidth() + 20, title.getHeight() + 10).toFloat(),
                            5.0f, 2.0f);
}

void PreferencesWindow::mouseDown (const juce::MouseEvent&)
{
    // Reached by clicks on the dimmed area, as child components, the panel included, take their
    // own. Going through the button lets buttonClicked() do the same work as for Done.
    doneButton.triggerClick();
}

void PreferencesWindow::handleCommandMessage (int commandId)
{
    if (commandId != refreshPortsCommand)
        return;

    showStoredPortNames();
    fillMidiPortCombos();
}

void PreferencesWindow::timerCallback (int timerId)
{
    // Each timer does its work once at most, so none keeps waking the page.
    stopTimer (timerId);

    if (timerId == requestGlobalTimer)
        processor->requestGlobal();
}

//==============================================================================
void PreferencesWindow::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
    {
        // The page is only hidden, not deleted. The switches and the knob box stored their values
        // when they changed, so just the panel name is written here.
        animator.fadeOut (this, 250);
        processor->getFlags().setParametersChanged (true);
        settings->setValue (TembrelSettingsKeys::currentPanel, "Editor");
        settings->saveIfNeeded();
    }
    else if (button == &portWarningButton || button == &echoButton)
    {
        settings->setValue (button == &portWarningButton ? TembrelSettingsKeys::midiPortWarnings : TembrelSettingsKeys::echoMidiFromHost, button->getToggleState());
        settings->saveIfNeeded();
    }
    else
    {
        // A button toggles itself before it calls its listeners, so the state read here is the new
        // one.
        if (auto* textButton = dynamic_cast<juce::TextButton*> (button); textButton != nullptr && rowTextButtons.contains (textButton))
            textButton->setButtonText (textButton->getToggleState() ? "ON" : "OFF");

        announceRowChange (*button);
    }
}

void PreferencesWindow::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &knobBehaviorBox)
    {
        settings->setValue (TembrelSettingsKeys::knobBehavior, knobBehaviorBox.getText());
        settings->saveIfNeeded();
        return;
    }

    announceRowChange (*box);
}

void PreferencesWindow::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The broadcast carries no value, so the field is read when the callback arrives and its value
    // at that moment is sent.
    if (auto* field = dynamic_cast<NumSlider*> (source))
        announceRowChange (*field);
}

void PreferencesWindow::announceRowChange (juce::Component& control)
{
    auto name = control.getName();

    // The name is checked first because getChildWithName() makes an Identifier from it, which must
    // not be empty, as the names of many fixed controls are. The lookup goes by the child's type,
    // so a row is announced only if its type equals its "Name" property.
    if (control.getParentComponent() != this || ! juce::Identifier::isValidIdentifier (name)
        || ! preferencesTree.getChildWithName (name).isValid())
        return;

    if (auto value = rowValueOf (control); value.has_value() && onGlobalSettingChanged != nullptr)
        onGlobalSettingChanged (name, *value);
}

std::optional<int> PreferencesWindow::rowValueOf (juce::Component& control)
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
    {
        // Nothing selected is no value at all, not the setting below the first one.
        if (box->getSelectedId() == 0)
            return std::nullopt;

        return box->getSelectedId() - 1;
    }

    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getToggleState() ? 1 : 0;

    if (auto* field = dynamic_cast<NumSlider*> (&control))
        return (int) field->getValue();

    return std::nullopt;
}

//==============================================================================
void PreferencesWindow::recallSettingsFromPrefs()
{
    auto firmware = settings->getValue (TembrelSettingsKeys::firmwareVersion);
    firmwareLabel.setText ("Firmware : " + firmware, juce::dontSendNotification);

    // A dump of the wrong size said nothing about the settings: the rows keep what they show.
    if (firmware.startsWith ("Invalid sysex: "))
        return;

    // A row's name doubles as the key of its stored value. Row labels were given no name, so they
    // drop out here, and so does a fixed control whose name matches no row.
    for (auto* child : getChildren())
    {
        auto name = child->getName();

        if (juce::Identifier::isValidIdentifier (name) && preferencesTree.getChildWithName (name).isValid())
            recallRow (*child, settings->getValue (name));
    }
}

// Shows a stored value without notifying, or else a recall would send settings straight back to
// the handler. With nothing stored, a slider or number field goes to its minimum and a combo box
// to its first item.
void PreferencesWindow::recallRow (juce::Component& control, const juce::String& stored)
{
    const auto present = stored.isNotEmpty();

    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
    {
        slider->setValue (present ? stored.getIntValue() : slider->getMinimum(), juce::dontSendNotification);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
    {
        // The reverse of rowValueOf(): a stored 2 selects id 3, the third item.
        if (present)
            box->setSelectedId (stored.getIntValue() + 1, juce::dontSendNotification);
        else if (box->getNumItems() > 0)
            box->setSelectedId (1, juce::dontSendNotification);
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
    {
        // Unlike the other kinds, a button with nothing stored keeps its state.
        if (! present)
            return;

        button->setToggleState (stored.getIntValue() != 0, juce::dontSendNotification);

        if (auto* textButton = dynamic_cast<juce::TextButton*> (button))
            textButton->setButtonText (textButton->getToggleState() ? "ON" : "OFF");
    }
    else if (auto* field = dynamic_cast<NumSlider*> (&control))
    {
        field->setValue (present ? (float) stored.getIntValue() : field->getMinimum());
    }
}

//==============================================================================
void PreferencesWindow::showStoredPortNames()
{
    if (auto input = QuorSettingsFile::getText (*settings, TembrelSettingsKeys::defaultMidiInput); input.isNotEmpty())
        midiInputBox.setText (input, juce::dontSendNotification);

    if (auto output = QuorSettingsFile::getText (*settings, TembrelSettingsKeys::defaultMidiOutput); output.isNotEmpty())
        midiOutputBox.setText (output, juce::dontSendNotification);
}

void PreferencesWindow::fillMidiPortCombos()
{
    // Clearing a box also wipes its text, so the names are saved first and put back once the lists
    // are filled. A listed name then selects its item; one that is not there is shown as plain
    // text with no item selected.
    auto inputName = midiInputBox.getText();
    auto outputName = midiOutputBox.getText();

    midiInputBox.clear (juce::dontSendNotification);
    midiOutputBox.clear (juce::dontSendNotification);
    midiInputBox.addItemList (processor->getMidiPorts().getNames (QuorMidiConnection::Direction::input), 1);
    midiOutputBox.addItemList (processor->getMidiPorts().getNames (QuorMidiConnection::Direction::output), 1);

    // A port that has gone stays shown, in red.
    midiInputBox.setText (inputName, juce::dontSendNotification);
    midiOutputBox.setText (outputName, juce::dontSendNotification);

    // The constructor comes through here as well, so a missing port can be reported before the
    // holder has wired the page. Only a missing input changes the firmware line.
    if (! markPortBox (midiInputBox, processor->getMidiPorts().getNames (QuorMidiConnection::Direction::input)))
    {
        firmwareLabel.setText ("Disconnected", juce::dontSendNotification);
        reportPortMissing (true);
    }

    if (! markPortBox (midiOutputBox, processor->getMidiPorts().getNames (QuorMidiConnection::Direction::output)))
        reportPortMissing (false);
}

void PreferencesWindow::reportPortMissing (bool isInput)
{
    if (auto* librarian = processor->getLibrarianHandle())
        librarian->instrumentPortMissing (isInput);
}

// The match is exact, capitals included. An empty box counts as missing too, unless the list has
// an empty name.
bool PreferencesWindow::markPortBox (juce::ComboBox& box, const juce::StringArray& names)
{
    auto listed = names.contains (box.getText());
    box.setColour (juce::ComboBox::textColourId, listed ? juce::Colours::black : juce::Colours::red);
    return listed;
}
