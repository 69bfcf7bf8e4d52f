/*
 * Builds the window from a table of control rows and passes what the user does to two helpers,
 * first the commands and then the parameter binding. An inactive instance stops once its controls
 * are shown, while an active one goes on to its ports, the librarian and the timers. Start-up
 * ticks then turn into a poll that shows changed parameters, and two more timers serve the
 * instrument settings and the preset selector. The controls vector keeps the table's order, and
 * visibility, bounds and lookups by member depend on that shared index.
 */
#include "PluginAudioProcessorEditor.h"
#include "ArtworkData.h"
#include "EditorCommands.h"
#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "PreferencesWindow.h"
#include "PluginProcessor.h"
#include "QuorSettingsFile.h"
#include "TembrelSettingsKeys.h"
#include "ProgressWindow.h"
#include "WarningWindow.h"

namespace
{
    juce::Image artwork (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    /** The off and on images of each kind of image button. */
    std::pair<juce::Image, juce::Image> buttonImages (ButtonArt art)
    {
        using namespace ArtworkData;

        switch (art)
        {
            case ButtonArt::tray:       return { artwork (trayClosed_png, trayClosed_pngSize), artwork (trayOpen_png, trayOpen_pngSize) };
            case ButtonArt::phaseReset: return { artwork (phaseResetOff_png, phaseResetOff_pngSize), artwork (phaseResetOn_png, phaseResetOn_pngSize) };
            case ButtonArt::rectangle:  return { artwork (pushbutton_rectangle_off_png, pushbutton_rectangle_off_pngSize),
                                                 artwork (pushbutton_rectangle_on_png, pushbutton_rectangle_on_pngSize) };
            case ButtonArt::square:     return { artwork (pushbutton_square_off_png, pushbutton_square_off_pngSize),
                                                 artwork (pushbutton_square_on_png, pushbutton_square_on_pngSize) };
            case ButtonArt::arrowUp:    return { artwork (arrow_upoff_png, arrow_upoff_pngSize), artwork (arrow_upon_png, arrow_upon_pngSize) };
            case ButtonArt::arrowDown:  return { artwork (arrow_downoff_png, arrow_downoff_pngSize), artwork (arrow_downon_png, arrow_downon_pngSize) };
            case ButtonArt::folder:
            case ButtonArt::none:       break;
        }

        // The folder has one picture for off and on; makeImageButton tells its states apart by
        // overlay colours instead.
        auto folder = artwork (tiny_folder_png, tiny_folder_pngSize);
        return { folder, folder };
    }

    // An item's position is its parameter value: the list is numbered from ID 1 and the binding
    // subtracts 1, so "+0" of KeyboardOctave has ID 3 and sends 2. Reordering or inserting items
    // would change what is sent. Other names get an empty list, among them the preset selector,
    // which is filled later.
    juce::StringArray comboItems (const juce::String& name)
    {
        juce::StringArray items;

        if (name == "PitchBendUPAmount" || name == "PitchBendDOWNAmount")
            for (int k = 0; k <= 24; ++k)
                items.add (juce::String (k));
        else if (name == "KeyboardOctave")
            items.addArray ({ "-2", "-1", "+0", "+1", "+2" });
        else if (name == "KeyboardTranspose")
            for (int k = -12; k <= 12; ++k)
                items.add ((k >= 0 ? "+" : "") + juce::String (k));

        return items;
    }

    /** Drag sensitivities of the switches that would otherwise turn too fast. */
    int dragSensitivityFor (const juce::String& name, const juce::String& member)
    {
        if (name == "GlideType" || name == "VCO1Octave" || name == "VCO2Octave" || name == "LFORange" || member == "egGateSourceSwitch")
            return 50;
        if (name == "ModulationSource")
            return 10;
        if (name == "WaveModDestination")
            return 20;
        // Zero tells the caller to leave the slider's sensitivity as it is.
        return 0;
    }

    QuorEditorSetup editorSetup()
    {
        return { PluginAudioProcessorEditor::editorPipeName, "Warning : Quor Tembrel",
                 "Editor Plug-in has been loaded,\n The Standalone will now quit." };
    }
}

//==============================================================================
const char* const PluginAudioProcessorEditor::editorPipeName = "Tembrel Editor Plugin";

PluginAudioProcessorEditor::PluginAudioProcessorEditor (PluginAudioProcessor* p)
    : QuorPluginProcessorEditor (*p, editorSetup()), processor (p)
{
    for (const auto& row : EditorControlTable::controls())
        createControl (row);

    // Must exist before a toggle further down notifies, because buttonClicked uses the commands
    // without a null test. They in turn work on the controls, so those are made first.
    commands = std::make_unique<EditorCommands> (*this, *processor, binding);
    closedViewImage = artwork (ArtworkData::tb_editor_closed_back_png, ArtworkData::tb_editor_closed_back_pngSize);
    openViewImage = artwork (ArtworkData::tb_editor_open_back_v2_png, ArtworkData::tb_editor_open_back_v2_pngSize);

    createProgressWindow();

    // createControl makes each control visible, so the rows marked hidden are switched off
    // afterwards, matched by index.
    for (size_t k = 0; k < controls.size(); ++k)
        if (EditorControlTable::controls()[k].hidden)
            controls[k]->setVisible (false);

    // Raised above the other controls so that it covers them when shown; false keeps it from
    // taking the keyboard focus.
    getControl ("librarianPanel")->toFront (false);
    setOpaque (true);
    getControl ("expandViewButton")->setAlpha (0.05f);
    // A change of size calls resized, which looks controls up and uses them untested, so they must
    // all be made by now.
    setSize (EditorControlTable::panelWidth, EditorControlTable::collapsedHeight);

    for (auto* name : { "PitchBendUPAmount", "PitchBendDOWNAmount", "KeyboardOctave", "KeyboardTranspose" })
    {
        auto* box = dynamic_cast<juce::ComboBox*> (findChildWithID (name));
        box->setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    }

    auto* presetSelector = control<juce::ComboBox> ("presetSelector");
    presetSelector->setColour (juce::ComboBox::arrowColourId, juce::Colours::transparentBlack);
    presetSelector->setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);

    if (! processor->getFlags().isInstanceActive())
    {
        // An inactive instance's editor shows its controls and stops here: no port, no send, no timer, no pipe.
        setUiActive (false);
        return;
    }

    prepareControlsOfActiveInstance();
    setTooltipsActive (processor->getSettings().getBoolValue (TembrelSettingsKeys::tooltipsActive, false));
    tooltipWindow.setMillisecondsBeforeTipAppears (tooltipDelayMs);

    // The synchronous notification runs buttonClicked and through it showEnvelope, which gives the
    // envelope controls their parameter names. This has to happen before
    // updateParametersFromFilter below, which finds parameters by those names.
    auto* shown = control<juce::Button> (processor->isAmplifierEnvelopeShown() ? "amplifierButton" : "filterButton");
    shown->setToggleState (true, juce::sendNotificationSync);

    setExpandView (processor->getSettings().getBoolValue (TembrelSettingsKeys::expandView, false));
    // Put at rest without a notification, so that opening an editor sends no pitch bend.
    dynamic_cast<juce::Slider*> (findChildWithID ("PitchWheel"))->setValue (0.5, juce::dontSendNotification);
    control<juce::Label> ("presetNameLabel")->addListener (this);

    // The standalone's processor has opened the ports itself, and its window probes the pipe instead.
    if (! processor->isStandalone())
    {
        serveEditorPipe();
        openSavedPorts();
    }

    processor->setLibrarian (&getLibrarianPanel());
    // A sound loaded before this librarian existed marked no selector: this new one shows the current preset.
    getLibrarianPanel().getState().presetSelectionChanged();

    if (processor->getFolders().getPresetSelectorFolder() != getLibrarianPanel().getBankFolder())
        getLibrarianPanel().getState().presetListChanged();

    processor->requestGlobal();
    // The standalone's processor asked for the panel sound as it was built.
    if (! processor->getFlags().isStateRestored() && ! processor->isStandalone())
        processor->requestPanelSound();

    startStartupTicks (50);
    startTimer (repaintOnceTimer, 1000);
    startTimer (secondTimer, 1000);

    // Set only after the test above has used it. While the flag stays set, a later editor of this
    // processor does not ask for the panel sound again, which could replace the sound being
    // edited.
    if (processor->getFlags().isInstanceActive())
        processor->getFlags().setStateRestored (true);
    else
        setUiActive (false);

    // Needs the commands and the librarian in place, because it works by switching buttons that
    // notify at once.
    restoreShownPanel();

    // The first paint shows what the processor holds now, whatever came before this editor.
    updateParametersFromFilter();
    // Serves the selector's waiting work now instead of leaving it to the first run of its timer.
    updateCategoryAndPresetSelectors();
}

PluginAudioProcessorEditor::~PluginAudioProcessorEditor()
{
    // First, so that nothing posted from now on reaches this editor or its librarian.
    processor->detachEditor (*this);

    // A newer editor may be the attached one while the processor still holds this editor's librarian.
    if (processor->getLibrarianHandle() == &getLibrarianPanel())
        processor->setLibrarian (nullptr);

    // The look-and-feel objects are members of this editor, and JUCE expects no component to be
    // using one when it is destroyed.
    for (auto& c : controls)
        if (auto* slider = dynamic_cast<juce::Slider*> (c.get()))
            slider->setLookAndFeel (nullptr);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (c.get()))
            box->setLookAndFeel (nullptr);

    globalSettingsPending = false;   // children that leave with the editor start no timer
    // The commands reach the librarian and the controls through this editor, so they go while both
    // still exist.
    commands.reset();
    // The librarian goes with the controls, and its progress overlay with it.
    controls.clear();
}

PanelLibrarian& PluginAudioProcessorEditor::getLibrarianPanel() const
{
    // Usable only from the creation of the controls until controls.clear(), as the result of the
    // cast is dereferenced untested.
    return *dynamic_cast<PanelLibrarian*> (getControl ("librarianPanel"));
}

ProgressWindow* PluginAudioProcessorEditor::getProgressWindow() const noexcept
{
    return &getLibrarianPanel().getProgressWindow();
}

void PluginAudioProcessorEditor::createProgressWindow()
{
    // The editor places the overlay over itself; the librarian owns and drives it.
    auto& overlay = getLibrarianPanel().getProgressWindow();
    addChildComponent (overlay);
    // Only a first size: setExpandView fits the overlay again when the view changes the editor's
    // height.
    overlay.setSize (getWidth(), getHeight());
    overlay.setAlwaysOnTop (true);
    overlay.setVisible (false);
}

//==============================================================================
void PluginAudioProcessorEditor::createControl (const ControlSpec& row)
{
    std::unique_ptr<juce::Component> made;

    switch (row.kind)
    {
        case ControlKind::imageButton:      made = makeImageButton (row); break;
        case ControlKind::textButton:       made = makeTextButton (row); break;
        case ControlKind::comboBox:         made = makeComboBox (row); break;
        case ControlKind::label:            made = makeLabel (row); break;
        case ControlKind::librarianSlot:    made = std::make_unique<PanelLibrarian> (processor); break;
        case ControlKind::knob:
        case ControlKind::rotarySwitch:
        case ControlKind::linearVertical:
        case ControlKind::linearHorizontal: made = makeSlider (row); break;
    }

    made->setName (row.name);
    // Parameter controls are found by their name; the ID keeps finding them after a rename.
    made->setComponentID (*row.member != 0 ? row.member : row.name);
    made->setBounds (row.bounds());

    // A row without a look keeps the look-and-feel it inherits from its parent.
    if (auto* look = lookAndFeelFor (row.look))
        made->setLookAndFeel (look);

    // Index -1 puts each control above those before it, so the table's order is also the stacking
    // order. The push_back that follows keeps vector and table in step; leaving a row out or
    // adding one elsewhere would shift every later lookup.
    addAndMakeVisible (*made, -1);
    controls.push_back (std::move (made));
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::makeSlider (const ControlSpec& row)
{
    auto slider = std::make_unique<juce::Slider>();
    // Knobs and rotary switches share one style; their difference lies in the row's range,
    // interval and look.
    slider->setSliderStyle (row.kind == ControlKind::linearVertical ? juce::Slider::LinearVertical
                          : row.kind == ControlKind::linearHorizontal ? juce::Slider::LinearHorizontal
                                                                      : juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider->setRange (row.minimum, row.maximum, row.interval);
    slider->addListener (this);
    return slider;
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::makeComboBox (const ControlSpec& row)
{
    auto box = std::make_unique<juce::ComboBox>();
    box->setEditableText (false);
    box->setTextWhenNoChoicesAvailable ("(no choices)");
    const juce::String name (row.name);

    if (name == "PitchBendUPAmount" || name == "PitchBendDOWNAmount")
    {
        box->setJustificationType (name == "PitchBendUPAmount" ? juce::Justification::topRight : juce::Justification::centredRight);
        box->setTextWhenNothingSelected ("0");
    }
    else
    {
        box->setJustificationType (juce::Justification::centred);
    }

    if (juce::String (row.member) == "presetSelector")
    {
        box->setTextWhenNoChoicesAvailable ("no choice");
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    }

    box->addItemList (comboItems (name), 1);
    box->addListener (this);
    return box;
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::makeLabel (const ControlSpec& row)
{
    auto label = std::make_unique<juce::Label>();
    label->setEditable (false, false, false);
    label->setJustificationType (juce::Justification::centredLeft);

    if (juce::String (row.member) == "presetNameLabel")
    {
        // It lies over the selector and only shows text while renaming.
        label->setFont (juce::Font (15.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
        label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    }
    else
    {
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffa8a6a6));
    }

    return label;
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::makeImageButton (const ControlSpec& row)
{
    auto button = std::make_unique<juce::ImageButton>();
    auto [off, on] = buttonImages (row.art);

    // An ImageButton shows its down picture while pressed and also while toggled on, so the on
    // image goes there, and an empty over picture falls back to the normal one. The folder uses
    // one picture three times: slightly darkened at rest, plain under the mouse and lightened
    // while pressed.
    if (row.art == ButtonArt::folder)
        button->setImages (false, true, true, off, 1.0f, juce::Colour (0x25000000), off, 1.0f, juce::Colour (0x00ffffff),
                           off, 1.0f, juce::Colour (0x20ffffff));
    else
        button->setImages (false, true, true, off, 1.0f, {}, {}, 1.0f, {}, on, 1.0f, {});

    button->addListener (this);
    return button;
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::makeTextButton (const ControlSpec& row)
{
    auto button = std::make_unique<juce::TextButton>();
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                               | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);

    if (juce::String (row.member) == "expandViewButton")
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x0dffffff));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x11ffffff));
        button->setClickingTogglesState (true);
    }
    else
    {
        button->setButtonText (juce::String (row.member) == "filterButton" ? "FILTER" : "AMPLIFIER");
        // FILTER and AMPLIFIER share a radio group, so switching one on switches the other off.
        button->setRadioGroupId (1);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00fcfcfc));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x004444ff));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xff9f7100));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffbf00));
    }

    button->addListener (this);
    return button;
}

// Controls with the same look share one object, which stays owned by the editor; null means that
// the row asks for none.
juce::LookAndFeel* PluginAudioProcessorEditor::lookAndFeelFor (ControlLook look)
{
    switch (look)
    {
        case ControlLook::chickenheadX3:    return &chickenheadX3;
        case ControlLook::chickenheadX4:    return &chickenheadX4;
        case ControlLook::chickenheadX6:    return &chickenheadX6;
        case ControlLook::knobSmall270:     return &knobSmall270;
        case ControlLook::knobSmall280:     return &knobSmall280;
        case ControlLook::knobBig:          return &knobBig;
        case ControlLook::filterPoles:      return &filterPoles;
        case ControlLook::wheel:            return &wheel;
        case ControlLook::quartzFont:       return &quartzFont;
        case ControlLook::none:             break;
    }

    return nullptr;
}

juce::Component* PluginAudioProcessorEditor::getControl (const juce::String& member) const
{
    // A member whose row has not been made yet gives null like an unknown one, because the vector
    // is still shorter than the table.
    auto index = EditorControlTable::indexOfMember (member);
    return index < 0 || (size_t) index >= controls.size() ? nullptr : controls[(size_t) index].get();
}

//==============================================================================
void PluginAudioProcessorEditor::prepareControlsOfActiveInstance()
{
    const auto& parameters = processor->getParameterTable();

    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setSliderSnapsToMousePosition (true);
            slider->setVelocityModeParameters (0.5, 1, 0.0, true);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::black);
            box->setColour (juce::ComboBox::textColourId, juce::Colours::lightyellow);
            box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // A button named after a parameter must flip its own state on a click, since the
            // binding sends whatever state it then finds.
            if (parameters.getParameterIDFromName (button->getName()) >= 0)
                button->setClickingTogglesState (true);

            button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        }
    }

    auto* presetSelector = control<juce::ComboBox> ("presetSelector");
    // The loop above gave all combo boxes a black background, so the selector gets its transparent
    // colours back here. Done before the loop, this would be overwritten.
    presetSelector->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    presetSelector->setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);

    // Listed by member, so that these toggle even where the lookup by name above finds no
    // parameter for them.
    for (auto* member : { "egRepeatButton", "egDecaySpeedButton", "egTriggerModeButton", "egResetButton", "filterButton",
                          "amplifierButton", "preferencesButton", "librarianButton", "expandViewButton", "trayButton" })
        control<juce::Button> (member)->setClickingTogglesState (true);

    for (const auto& row : EditorControlTable::controls())
    {
        // A row without a member has its name as component ID, and the second lookup finds those.
        auto* slider = dynamic_cast<juce::Slider*> (getControl (row.member));
        slider = slider != nullptr ? slider : dynamic_cast<juce::Slider*> (findChildWithID (row.name));

        if (auto sensitivity = dragSensitivityFor (row.name, row.member); slider != nullptr && sensitivity > 0 && ! row.hidden)
            slider->setMouseDragSensitivity (sensitivity);
    }

    for (auto* name : { "ModulationSource", "WaveModDestination" })
        dynamic_cast<juce::Slider*> (findChildWithID (name))->setSliderSnapsToMousePosition (true);

    // Mouse presses pass through these three. On the name and the selector they can reach the
    // editor's mouseDown, and on the tray they reach the expand button, which shares its place.
    for (auto* member : { "presetNameLabel", "presetSelector", "trayButton" })
        getControl (member)->setInterceptsMouseClicks (false, false);
}

void PluginAudioProcessorEditor::openSavedPorts()
{
    auto input = QuorSettingsFile::getText (processor->getSettings(), TembrelSettingsKeys::defaultMidiInput);
    auto output = QuorSettingsFile::getText (processor->getSettings(), TembrelSettingsKeys::defaultMidiOutput);
    auto opened = input.isNotEmpty() && processor->openMidiIn (input);
    // The output has to stand on the left of the "or": on the right it would be skipped once the
    // input had opened, and the instrument could answer but never be asked.
    opened = (output.isNotEmpty() && processor->openMidiOut (output)) || opened;

    // One open port is enough to try, and a bank that is already synced is not fetched again.
    if (opened && ! getLibrarianPanel().isBankSynced())
        getLibrarianPanel().connectToHardware();
}

void PluginAudioProcessorEditor::restoreShownPanel()
{
    // Each toggle is set with a synchronous notification, so the panel opens by the same path as a
    // click. A missing or unknown value leaves the view as it is.
    auto panel = processor->getSettings().getValue (TembrelSettingsKeys::currentPanel);

    if (panel == "Editor")
        control<juce::Button> ("librarianButton")->setToggleState (false, juce::sendNotificationSync);
    else if (panel == "Librarian")
        control<juce::Button> ("librarianButton")->setToggleState (true, juce::sendNotificationSync);
    else if (panel == "Setup")
        control<juce::Button> ("preferencesButton")->setToggleState (true, juce::sendNotificationSync);
}

//==============================================================================
void PluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The area has the background's full height, not the editor's current one, so the artwork
    // keeps its scale when the view opens or closes. The closed picture is laid over the open one.
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) EditorControlTable::panelWidth, (float) EditorControlTable::backgroundHeight);
    g.setColour (juce::Colours::black);
    g.drawImage (openViewImage, area, juce::RectanglePlacement::centred);

    if (! processor->isViewExpanded())
        g.drawImage (closedViewImage, area, juce::RectanglePlacement::centred);
}

void PluginAudioProcessorEditor::resized()
{
    // Goes back to the table's places first, which also undoes the two positions that depend on
    // the height; those are therefore set again below.
    for (size_t k = 0; k < controls.size(); ++k)
        controls[k]->setBounds (EditorControlTable::controls()[k].bounds());

    auto* tray = getControl ("trayButton");
    auto* expandButton = getControl ("expandViewButton");
    // The tray's lower 12 px hang below the editor's edge and are cut off there.
    tray->setTopLeftPosition (0, getY() + getHeight() - tray->getHeight() + 12);
    expandButton->setTopLeftPosition (463, getY() + getHeight() - expandButton->getHeight());
}

void PluginAudioProcessorEditor::setShownInView (juce::Component& child, bool shown)
{
    // Alpha and clicks are changed instead of visibility, so a control that its row or other code
    // has hidden stays hidden in both views.
    child.setAlpha (shown ? 1.0f : 0.0f);
    child.setInterceptsMouseClicks (shown, shown);
}

void PluginAudioProcessorEditor::setExpandView (bool expand)
{
    // The view stays as it is while a warning covers the editor.
    if (auto* overlay = getOverlay(); overlay != nullptr && overlay->isVisible())
        return;

    auto* expandButton = getControl ("expandViewButton");

    // Children are judged where the view being left has put them.
    for (auto* child : getChildren())
    {
        // Controls that start above the lower panel belong to both views and are left alone.
        if (child->getY() < EditorControlTable::lowerPanelTop)
            continue;

        // The expand button stays a clickable transparent area over the tray in either view.
        if (child == expandButton)
            child->setAlpha (expand ? 1.0f : 0.0f);
        else
            setShownInView (*child, expand);
    }

    repaint();
    control<juce::Button> ("trayButton")->setToggleState (expand, juce::dontSendNotification);
    setSize (getWidth(), expand ? EditorControlTable::expandedHeight : EditorControlTable::collapsedHeight);
    expandButton->setTopLeftPosition (463, getHeight() - expandButton->getHeight());

    // paint picks the background by this flag, and a click on the expand button asks for its
    // opposite, so it must be set before the last repaint.
    processor->setViewExpanded (expand);

    if (auto* overlay = getProgressWindow())
        overlay->setSize (getWidth(), getHeight());

    repaint();
    startTimer (repaintOnceTimer, 10);
}

std::unique_ptr<juce::Component> PluginAudioProcessorEditor::createInactiveInstanceOverlay()
{
    return std::make_unique<WarningWindow> (this, WarningWindow::instanceDisabled);
}

void PluginAudioProcessorEditor::warnAboutSync()
{
    repaint();
    showOverlay (std::make_unique<WarningWindow> (this, WarningWindow::needSync));
}

WarningWindow* PluginAudioProcessorEditor::getOverlay() const noexcept
{
    // Null when there is no overlay, and also when the overlay is some other kind of component.
    return dynamic_cast<WarningWindow*> (getOverlayComponent());
}

void PluginAudioProcessorEditor::setTooltipsActive (bool active)
{
    if (active)
    {
        tooltipWindow.setMillisecondsBeforeTipAppears (300);
        control<juce::ImageButton> ("preferencesButton")->setTooltip ("Click to open the preferences window");
        return;
    }

    // Switching tips off empties the text of each child, since the tooltip window itself stays in
    // place.
    for (auto* child : getChildren())
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            client->setTooltip ({});
}

//==============================================================================
void PluginAudioProcessorEditor::timerCallback (int timerId)
{
    // The base class gets each ID first; the switch passes over those it does not list, such as
    // secondTimer.
    QuorPluginProcessorEditor::timerCallback (timerId);

    switch (timerId)
    {
        case startupTimer:      startupTick(); break;
        case settingsTimer:     refreshFromGlobalSettings(); break;
        case presetListTimer:   refreshSelectors(); break;
        default:                break;
    }
}

void PluginAudioProcessorEditor::startupTick()
{
    // The constructor asks for 50 ms ticks; tick 2 widens the gap to 300 ms and tick 4 to
    // pollIntervalMs. The branches are exclusive, so a startupCheckTick of 8 or more runs the
    // check in place of that one poll.
    const auto tick = nextStartupTick();

    // Quick first ticks, a pause while the instrument answers, then the poll's own pace.
    if (tick == 2)
        startTimer (startupTimer, 300);
    else if (tick == 4)
        startTimer (startupTimer, pollIntervalMs);
    else if (tick == startupCheckTick)
        commands->runStartupCheck();
    else if (tick >= 8)
        pollParameters();
}

void PluginAudioProcessorEditor::pollParameters()
{
    // The selectors' timer rests while they are up to date: a listing or a rename wakes it here.
    if (selectorsOutOfDate() && ! isTimerRunning (presetListTimer))
        startTimer (presetListTimer, 100);

    if (! processor->getFlags().takeParametersChanged())
        return;

    updateParametersFromFilter();
    // A changed parameter may come with a new preset, so the selector is looked at as well; its
    // timer stops itself when nothing waits.
    startTimer (presetListTimer, 100);
}

void PluginAudioProcessorEditor::globalSettingsArrived()
{
    // Set before the base class acts, so that anything it starts already finds the settings
    // waiting.
    globalSettingsPending = true;
    QuorPluginProcessorEditor::globalSettingsArrived();
}

void PluginAudioProcessorEditor::childrenChanged()
{
    // A Setup page or an overlay has come: the settings that wait have something to do again.
    if (globalSettingsPending && ! isTimerRunning (settingsTimer))
        startTimer (settingsTimer, 10);
}

void PluginAudioProcessorEditor::refreshFromGlobalSettings()
{
    // Settings that have arrived show that the instrument answers, so the no-connection overlay no
    // longer holds. Overlays of another kind stay.
    if (auto* overlay = getOverlay(); overlay != nullptr && overlay->isVisible() && overlay->getKind() == WarningWindow::noConnection)
        overlay->setVisible (false);

    // Until the Setup page is open, the settings wait and any no-connection overlay stays away.
    if (auto* page = commands->getSetupPage(); page != nullptr && page->isVisible())
    {
        page->recallSettingsFromPrefs();
        globalSettingsPending = false;
    }

    // Pages and overlays come as children, which starts the timer again while settings wait.
    stopTimer (settingsTimer);
}

void PluginAudioProcessorEditor::updateParametersFromFilter()
{
    binding.updateParametersFromFilter();
}

void PluginAudioProcessorEditor::updateCategoryAndPresetSelectors()
{
    commands->updateCategoryAndPresetSelectors();
}

bool PluginAudioProcessorEditor::selectorsOutOfDate() const
{
    return commands->isPresetListPending() || commands->isPresetSelectionPending();
}

void PluginAudioProcessorEditor::refreshSelectors()
{
    updateCategoryAndPresetSelectors();

    // The timer stops only when neither the list nor the selection is pending, so work that could
    // not be served is tried again on its next run.
    if (! selectorsOutOfDate())
        stopTimer (presetListTimer);
}

void PluginAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (commandId == WarningWindow::retrieveAllCommand)
    {
        // Takes the path of a real click, so that the librarian's own button handling starts the
        // transfer.
        getLibrarianPanel().getButton (PanelLibrarian::PanelButton::retrieve).triggerClick();
    }
    else if (commandId == WarningWindow::makeActiveCommand)
    {
        processor->notifyNewPluginActive();
    }
    else if (commandId == panelPresetArrivedCommand)
    {
        // A sound from the instrument also proves the connection; a sync warning on screen is left
        // for the user.
        if (auto* overlay = getOverlay(); overlay != nullptr && overlay->isVisible() && overlay->getKind() == WarningWindow::noConnection)
            overlay->setVisible (false);
    }
}

void PluginAudioProcessorEditor::instrumentPortsReopened()
{
    commands->instrumentPortsReopened();
}

void PluginAudioProcessorEditor::midiPortsRescanned()
{
    commands->midiPortsRescanned();
}

void PluginAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    commands->mouseDown (event);
}

bool PluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return commands->keyPressed (key);
}

void PluginAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    // Other labels may report here too, but only the preset name leads to a rename.
    if (label == getControl ("presetNameLabel"))
        commands->renameCurrentPreset (label->getText());
}

void PluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // The commands' answer is not used: the click goes on to the binding in any case, which drops
    // buttons whose name is no parameter.
    commands->buttonClicked (button);

    if (button == getControl ("filterButton") || button == getControl ("amplifierButton"))
        showEnvelope (button == getControl ("amplifierButton"));
    else if (button == getControl ("expandViewButton"))
        setExpandView (! processor->isViewExpanded());

    binding.buttonClicked (*button);
}

void PluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The selector is passed on to the binding as well, which ignores it as long as its name is no
    // parameter.
    if (box == getControl ("presetSelector"))
        commands->presetSelectorChanged();

    binding.comboBoxChanged (*box);
}

void PluginAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    binding.sliderValueChanged (*slider);
}

void PluginAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    binding.sliderDragStarted (*slider);
}

void PluginAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    binding.sliderDragEnded (*slider);
}

void PluginAudioProcessorEditor::showEnvelope (bool amplifier)
{
    const juce::String prefix (amplifier ? "VolumeEG" : "FilterEG");

    // One set of controls serves both envelopes: a new prefix makes the same slider edit the other
    // envelope's parameter from its next move on. Component IDs are not touched, so lookups by ID
    // still find the controls.
    for (const auto& widget : EditorControlTable::envelopeWidgets())
        getControl (widget.member)->setName (prefix + widget.suffix);

    // The renamed controls still show the other envelope's values; this makes the next poll fill
    // in the right ones.
    processor->getFlags().setParametersChanged (true);
    // Remembered in the processor, so that an editor opened later starts with the same envelope.
    processor->showAmplifierEnvelope (amplifier);
}
