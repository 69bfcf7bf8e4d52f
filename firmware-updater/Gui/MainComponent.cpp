/*
 * Builds the updater's widgets, creates the engine and carries events between the two. The user's
 * choices go from the button and the selectors to the engine; its callbacks return with component
 * ids and texts, which are matched to child components. The widgets are set up first because
 * starting the engine relies on them, and the engine is destroyed before they are. stateChanged
 * derives `idle` from the state's name, and `idle` decides whether the selectors and the
 * preferences' toggle can be used.
 */
#include "MainComponent.h"
#include "AboutBox.h"
#include "PreferencesDialog.h"
#include "QfuLog.h"
#include "SysexSender.h"
#include "UpdaterLook.h"
#include "UpdaterArtworkData.h"

#include <iostream>

namespace
{
    const juce::Colour background (0xffd0d0d0);
    // The extra 88 pixels make room for the selector rows at y 336 and 368, which lie below the
    // basic height.
    constexpr int width = 640, basicHeight = 320, advancedHeight = 408;

    // The states in which the user may change the ports and the firmware.
    const juce::StringArray idleStates { "Idle, no device", "Idle, device detected", "Idle, bootloader detected", "Download complete",
                                         "Error, no device", "Error, device detected", "Error, bootloader detected" };

    // Blocks until the dialog is closed and returns its exit code, so callers can read their
    // content component straight afterwards.
    int runModal (juce::Component& content, const juce::String& title, juce::Component& centreAround)
    {
        juce::DialogWindow::LaunchOptions options;
        // Not owned, because the callers keep the content on their own stack and the window must
        // not delete it.
        options.content.setNonOwned (&content);
        options.dialogTitle = title;
        options.componentToCentreAround = &centreAround;
        options.dialogBackgroundColour = background;
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = false;
        options.useBottomRightCornerResizer = false;
        return options.runModal();
    }
}

MainComponent::MainComponent (const juce::String& name) : MainComponent (name, Environment()) {}

// Members are initialised in the order of their declaration: `environment` precedes `ports`, so
// `ports` reads the stored environment and not the moved-from parameter.
MainComponent::MainComponent (const juce::String& name, Environment env)
    : productName (name),
      environment (std::move (env)),
      firmwares (name),
      ports (environment.ports)
{
    setUpWidgets();
    // Becomes the look of every component without one of its own, dialogs included, until the
    // destructor withdraws it.
    juce::LookAndFeel::setDefaultLookAndFeel (&defaultLookAndFeel);

    // When the definition is bad, `engine` stays null while the window and its alert are still up.
    // That is why setAdvancedMode and the button and selector handlers test it.
    if (createEngine())
        startEngine();
}

MainComponent::~MainComponent()
{
    // The engine's worker calls back into the widgets until it has stopped.
    engine.reset();

    // The selectors use this component as their look and feel, so they let go of it before it is
    // torn down.
    for (auto* box : { &midiInputs, &midiOutputs, &firmwareVersions })
        box->setLookAndFeel (nullptr);

    // The default is global. It is reset only if it is still this component's, so that one
    // installed later by something else survives, and no pointer to a destroyed object is left
    // behind.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &defaultLookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
bool MainComponent::createEngine()
{
    // The definition beside the program wins over the one compiled in.
    auto definition = environment.program.getSiblingFile ("StateMachines.xml");
    FirmwareUpdater::Context context { *this, ports, firmwares, SysexSender::starter(), environment.timing };

    try
    {
        if (definition.existsAsFile())
        {
            engine = std::make_unique<FirmwareUpdater> (definition, productName, false, context);
            qfu_log ("Using state machine definition in " + definition.getFullPathName());
        }
        else
        {
            engine = std::make_unique<FirmwareUpdater> (FirmwareUpdater::getInbuiltDefinition(), productName, false, context);
            qfu_log ("Using inbuilt state machine definitions");
        }
    }
    catch (const FirmwareUpdater::FirmwareUpdaterException& e)
    {
        showAlertThenQuit ("Bad XML Document", e.message);
        return false;
    }

    // The image names come from the engine's definition, so the engine has to exist, and the names
    // have to be handed over, before the archives are collected from the program's folder and the
    // desktop.
    firmwares.requireImages (engine->getFirmwareImageNames());
    firmwares.collectAvailableFirmwares (environment.program, { environment.program.getParentDirectory(), environment.desktop });
    return true;
}

// Gives the widgets their starting values before the engine starts, so that these cannot overwrite
// what its callbacks write. Without any firmware the engine is left unstarted and the program
// quits once the alert is answered.
void MainComponent::startEngine()
{
    device.setText (productName.toUpperCase(), juce::dontSendNotification);
    setAdvancedMode (false);

    auto newest = engine->getLatestAvailableFirmware();
    availableVersion.setText (newest, juce::dontSendNotification);
    downloadingProgress (0.0);
    // Stays disabled until the engine enables it through updateButton.
    installCancel.setEnabled (false);
    fillSelectors();

    if (newest.isEmpty())
    {
        showAlertThenQuit ("Error...", "No firmware file was found.\n\nThe application will quit.");
        return;
    }

    // Selected here directly, because comboBoxChanged ignores the selector's own notification
    // while the advanced mode is off.
    engine->selectFirmware (newest);
    engine->start();
}

// Returns at once; the quitting happens when the alert is dismissed, so callers have to stop their
// own work after the call.
void MainComponent::showAlertThenQuit (const juce::String& title, const juce::String& message)
{
    auto options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                            .withTitle (title)
                                            .withMessage (message)
                                            .withButton ("OK");

    // The lambda holds its own copy of the quit function instead of `this`, so it stays valid even
    // if this component goes before the alert is answered.
    juce::AlertWindow::showAsync (options, [quit = environment.quit] (int) { quit(); });
}

//==============================================================================
void MainComponent::setUpWidgets()
{
    using J = juce::Justification;

    setUpLabel (instructionsField, "InstructionsField", {}, 15.0f, J::topLeft, { 288, 72, 328, 232 });
    // A minimum scale of 1 keeps JUCE from squeezing the letters to fit long instructions into the
    // field.
    instructionsField.setMinimumHorizontalScale (1.0f);
    place (progressBar, { 24, 280, 240, 24 });
    // The percentage is shown by the `installing` label instead, which downloadingProgress updates
    // together with the bar.
    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::grey);

    setUpLabel (device, "device", productName.toUpperCase(), 28.0f, J::topLeft, { 19, 67, 240, 24 });
    addCaption ("FIRMWARE UPDATER", 24.0f, J::topRight, { 424, 21, 199, 24 });
    addCaption ("Installed version", 15.0f, J::centredLeft, { 19, 112, 104, 24 });
    addCaption ("Available version", 15.0f, J::centredLeft, { 19, 144, 104, 24 });
    setUpLabel (installedVersion, "InstalledVersion", {}, 15.0f, J::centred, { 136, 112, 120, 24 });
    setUpLabel (availableVersion, "AvailableVersion", {}, 15.0f, J::centred, { 136, 144, 120, 24 });
    setUpLabel (installing, "Installing", {}, 15.0f, J::centredLeft, { 19, 248, 120, 24 });

    for (auto* boxed : { &instructionsField, &installedVersion, &availableVersion })
    {
        boxed->setColour (juce::Label::backgroundColourId, juce::Colours::white);
        boxed->setColour (juce::Label::outlineColourId, juce::Colours::black);
    }

    UpdaterLook::setUpButton (installCancel, "InstallCancel");
    installCancel.setButtonText ("Cancel");
    installCancel.addListener (this);
    place (installCancel, { 168, 248, 96, 24 });

    addCaption ("MIDI Input", 15.0f, J::centredLeft, { 19, 336, 77, 24 });
    addCaption ("MIDI Output", 15.0f, J::centredLeft, { 19, 368, 77, 24 });
    addCaption ("Firmware version", 15.0f, J::centredLeft, { 283, 336, 101, 24 });
    setUpComboBox (midiInputs, "MIDI Inputs", { 104, 336, 160, 24 });
    setUpComboBox (midiOutputs, "MIDI Outputs", { 104, 368, 160, 24 });
    setUpComboBox (firmwareVersions, "Firmware versions", { 392, 336, 120, 24 });

    // The ids by which the definition's TextField and Button instructions address them.
    for (auto* addressed : std::initializer_list<juce::Component*> { &instructionsField, &installedVersion, &availableVersion, &installing, &installCancel })
        addressed->setComponentID (addressed->getName());

    // Qualified, because juce::Component has a setColour too. These colours belong to this
    // component in its role as the selectors' look and feel.
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedBackgroundColourId, background);
    juce::LookAndFeel::setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
    logo = juce::ImageCache::getFromMemory (UpdaterArtworkData::quorLogo_png, UpdaterArtworkData::quorLogo_pngSize);
    // Comes last: the change of size calls resized, which positions only the components that place
    // has recorded by then. The first setAdvancedMode (false) asks for the same size and so causes
    // no second layout.
    setSize (width, basicHeight);
}

// Records the bounds for resized to apply. `layout` keeps a plain pointer, so the component has to
// live as long as this one: it is either a member or owned by `captions`.
void MainComponent::place (juce::Component& component, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (component);
    layout.push_back ({ &component, bounds });
}

void MainComponent::setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                                juce::Justification justification, juce::Rectangle<int> bounds)
{
    UpdaterLook::setUpLabel (label, name, text, fontHeight, justification);
    place (label, bounds);
}

// For fixed texts that are not changed later: the label gets no component id and no member of its
// own, and `captions` owns it.
void MainComponent::addCaption (const juce::String& text, float fontHeight, juce::Justification justification, juce::Rectangle<int> bounds)
{
    setUpLabel (*captions.add (new juce::Label()), "new label", text, fontHeight, justification, bounds);
}

void MainComponent::setUpComboBox (juce::ComboBox& box, const juce::String& name, juce::Rectangle<int> bounds)
{
    box.setName (name);
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centred);
    box.setTextWhenNoChoicesAvailable ("(no choices)");
    box.setColour (juce::ComboBox::buttonColourId, juce::Colours::lightgrey);
    // Makes the box ask this component's getComboBoxFont and getPopupMenuFont for its fonts.
    box.setLookAndFeel (this);
    box.addListener (this);
    place (box, bounds);
}

// Offers the engine's ports and firmware versions, with "Auto" and the last version in the
// engine's list preselected. The notifications are asynchronous, so comboBoxChanged runs only
// after this method has returned.
void MainComponent::fillSelectors()
{
    for (auto [box, names] : { std::pair (&midiInputs, engine->getAvailableMidiInputs()),
                               std::pair (&midiOutputs, engine->getAvailableMidiOutputs()) })
    {
        // A combo box reserves id 0 for "nothing selected". "Auto" therefore takes -1 and the
        // ports count up from 1.
        box->addItem ("Auto", -1);
        box->addSeparator();
        box->addItemList (names, 1);
        box->setSelectedId (-1, juce::sendNotificationAsync);
    }

    auto versions = engine->getAvailableFirmwares();

    // Walks the list backwards so that its last version heads the menu with id 1. With three
    // versions, index 2 gets id 1, index 1 gets id 2 and index 0 gets id 3.
    for (int i = versions.size(); --i >= 0;)
        firmwareVersions.addItem (versions[i], versions.size() - i);

    firmwareVersions.setSelectedId (1, juce::sendNotificationAsync);
}

//==============================================================================
void MainComponent::showAboutBox()
{
    AboutBox box;
    box.setVersionText ("1.0.2");
    runModal (box, "About", *this);
}

void MainComponent::showPreferences()
{
    // `idle` is read once, when the dialog is built; a state change while it is open does not
    // alter its toggle.
    PreferencesDialog dialog (idle);
    dialog.setAdvancedMode (advancedMode);

    // Only "OK" yields 1. After any other result the dialog's choice is dropped with the dialog.
    if (runModal (dialog, "Preferences", *this) == 1)
        setAdvancedMode (dialog.isAdvancedMode());
}

// The selectors are not hidden as components: at the basic height their rows simply lie below the
// window's edge. The flag is what makes comboBoxChanged ignore them meanwhile.
void MainComponent::setAdvancedMode (bool shouldBeAdvanced)
{
    advancedMode = shouldBeAdvanced;

    if (engine != nullptr)
        engine->setAdvancedMode (shouldBeAdvanced);

    setSize (width, shouldBeAdvanced ? advancedHeight : basicHeight);
}

//==============================================================================
void MainComponent::stateChanged (const juce::String& from, const juce::String& to)
{
    qfu_log ("State '" + to + "' (from State '" + from + "')");
    // The name has to match exactly, case included; a state that is not in the list locks the
    // selectors.
    idle = idleStates.contains (to);

    for (auto* box : { &midiInputs, &midiOutputs, &firmwareVersions })
        box->setEnabled (idle);
}

// Looks among the direct children for the id that setUpWidgets assigned. An id that is unknown, or
// belongs to something other than a label, is ignored.
void MainComponent::updateTextField (const juce::String& componentId, const juce::String& text, bool visible)
{
    if (auto* label = dynamic_cast<juce::Label*> (findChildWithID (componentId)))
    {
        label->setText (text, juce::sendNotification);
        label->setVisible (visible);
    }
}

// Works like updateTextField, but for text buttons; other ids have no effect.
void MainComponent::updateButton (const juce::String& componentId, const juce::String& text, bool enabled)
{
    if (auto* button = dynamic_cast<juce::TextButton*> (findChildWithID (componentId)))
    {
        button->setButtonText (text);
        button->setEnabled (enabled);
    }
}

void MainComponent::print (const juce::String& text)
{
    std::cout << text << std::endl;
}

// Takes a fraction from 0 to 1: 0.25 shows "Installing 25%" and fills a quarter of the bar.
void MainComponent::downloadingProgress (double fraction)
{
    installing.setText (juce::String::formatted ("Installing %.0f%%", 100.0 * fraction), juce::dontSendNotification);
    // The progress bar holds a reference to this member and polls it on a timer, so assigning the
    // value is enough to move the bar.
    progress = fraction;
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    // The button's name doubles as its component id, so the engine gets the same string here that
    // updateButton receives from it.
    if (button == &installCancel && engine != nullptr)
        engine->buttonClicked (installCancel.getName());
}

void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Outside the advanced mode the selectors are out of sight, and so are their changes.
    if (! advancedMode || engine == nullptr)
        return;

    if (box == &midiInputs)
    {
        // The engine is given the text shown, not the item's id, so the first entry reaches it as
        // the word "Auto".
        engine->selectMidiInputName (box->getText());
    }
    else if (box == &midiOutputs)
    {
        engine->selectMidiOutputName (box->getText());
    }
    else if (box == &firmwareVersions && engine->selectFirmware (box->getText()))
    {
        // Reached only when the engine accepts the firmware; otherwise the label keeps the version
        // it showed.
        availableVersion.setText (box->getText(), juce::dontSendNotification);
    }
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (juce::Colours::black);
    g.fillRect (24, 56, 592, 1);
    g.drawImage (logo, juce::Rectangle<float> (24.0f, 11.0f, 131.0f, 38.0f));
}

void MainComponent::resized()
{
    // The bounds are fixed, so a taller window uncovers more rows without moving the others.
    for (auto& [component, bounds] : layout)
        component->setBounds (bounds);
}

juce::Font MainComponent::getComboBoxFont (juce::ComboBox& box)
{
    // The height is capped at 15: a box 24 high would otherwise get 24 * 0.85 = 20.4.
    return UpdaterLook::getFont (juce::jmin ((float) box.getHeight() * 0.85f, 15.0f));
}

juce::Font MainComponent::getPopupMenuFont()
{
    return UpdaterLook::getFont (17.0f);
}
