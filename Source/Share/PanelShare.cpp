/*
 * Shows a form for mailing presets and carries out one share when SEND is pressed. The constructor
 * fills the editors with default texts and then with those kept in the processor's settings. SEND
 * takes the four texts as one message, checks the addresses, stores the texts and hands everything
 * to PresetShare, whose report decides whether the panel hides and whether a warning box appears.
 * The panel hides itself rather than being destroyed, so its texts remain for the next time it is
 * shown.
 */
#include "PanelShare.h"
#include "PluginProcessor.h"
#include "QuorSettingsFile.h"
#include "ShareAddressCheck.h"
#include "UploadSysexThread.h"
#include "UrlShareTransport.h"

// The processor must be usable already, because restoreTexts reads its settings during
// construction.
PanelShare::PanelShare (PluginAudioProcessor* p) : processor (p)
{
    setUpLabel (bodyLabel, TRANS ("Message:"));
    setUpLabel (subjectLabel, TRANS ("Subject:"));
    setUpLabel (recipientLabel, TRANS ("Recipient's email:"));
    setUpLabel (senderLabel, TRANS ("Your email:"));

    setUpEditor (senderEditor, false);
    setUpEditor (recipientEditor, false);
    setUpEditor (subjectEditor, false);
    setUpEditor (bodyEditor, true);

    subjectEditor.setText (TRANS ("Check out these new Tembrel presets"), false);
    bodyEditor.setText (TRANS ("Hi,\n\nI have just created some great new Tembrel presets I'd like to share.\n\n"
                               "You may find them attached to this email.\n\nEnjoy !\n"), false);
    // Has to follow the defaults: a stored text replaces them, while in the other order the
    // defaults would overwrite what the user sent last time.
    restoreTexts();

    sendButton.setName ("new button");
    sendButton.setButtonText (TRANS ("SEND"));
    sendButton.addListener (this);
    addAndMakeVisible (sendButton);

    setWantsKeyboardFocus (true);
    // Changing the size calls resized, so the children have their places when the constructor
    // ends.
    setSize (1024, 674);
}

PanelShare::~PanelShare()
{
    sendButton.removeListener (this);
}

void PanelShare::setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setName ("new label");
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);
}

void PanelShare::setUpEditor (juce::TextEditor& editor, bool multiLine)
{
    editor.setName ("new text editor");
    // The second argument is word wrap, so the body wraps long lines while the single-line fields
    // scroll sideways.
    editor.setMultiLine (multiLine, multiLine);
    editor.setReturnKeyStartsNewLine (multiLine);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
    editor.setPasswordCharacter (0);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    addAndMakeVisible (editor);
}

juce::Label& PanelShare::getLabel (Field which) noexcept
{
    switch (which)
    {
        case Field::sender:     return senderLabel;
        case Field::recipient:  return recipientLabel;
        case Field::subject:    return subjectLabel;
        // The body leaves the switch and is returned below, so the function returns a label on
        // every path without needing a default case.
        case Field::body:       break;
    }

    return bodyLabel;
}

juce::TextEditor& PanelShare::getEditor (Field which) noexcept
{
    switch (which)
    {
        case Field::sender:     return senderEditor;
        case Field::recipient:  return recipientEditor;
        case Field::subject:    return subjectEditor;
        case Field::body:       break;
    }

    return bodyEditor;
}

// The one table that pairs editors with setting keys. Restoring and storing both walk it, so a
// text is read back under the key it was written with; renaming a key loses the text stored under
// the old one.
std::array<PanelShare::EditorSetting, 4> PanelShare::editorSettings()
{
    return { { { senderEditor, "shareSenderEmail" },
               { recipientEditor, "shareReceiverEmail" },
               { subjectEditor, "shareSubject" },
               { bodyEditor, "shareBody" } } };
}

void PanelShare::restoreTexts()
{
    // An empty stored text is skipped and the default stays. A user who clears the subject and
    // sends therefore finds the default subject again in a newly built panel.
    for (auto& [editor, key] : editorSettings())
        if (auto stored = QuorSettingsFile::getText (processor->getSettings(), key); stored.isNotEmpty())
            editor.setText (stored, false);
}

void PanelShare::storeTexts()
{
    for (auto& [editor, key] : editorSettings())
        processor->getSettings().setValue (key, editor.getText());

    // Writes the settings out now, so the texts survive even if the host ends without an orderly
    // shutdown.
    processor->getSettings().saveIfNeeded();
}

void PanelShare::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        setVisible (false);
}

void PanelShare::paint (juce::Graphics& g)
{
    // The alpha 0xCD is 205 of 255, about 80 percent, so what lies behind the panel shines through
    // darkened.
    g.fillAll (juce::Colour (0xCD000000));
}

bool PanelShare::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    // True marks the key as used, which keeps it from travelling on to parent components.
    return true;
}

void PanelShare::resized()
{
    // Takes fractions of the panel's size. At 1024 x 674 the sender editor gets x 259, y 124,
    // width 276 and height 24.
    auto place = [this] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (proportionOfWidth (x), proportionOfHeight (y), proportionOfWidth (w), proportionOfHeight (h));
    };

    place (senderLabel,     0.1231f, 0.1706f, 0.1338f, 0.0594f);
    place (recipientLabel,  0.1231f, 0.2418f, 0.1436f, 0.0594f);
    place (subjectLabel,    0.1231f, 0.3145f, 0.1436f, 0.0594f);
    place (bodyLabel,       0.1231f, 0.3843f, 0.1436f, 0.0594f);
    place (senderEditor,    0.2529f, 0.184f,  0.2695f, 0.0356f);
    place (recipientEditor, 0.2529f, 0.2567f, 0.2695f, 0.0356f);
    place (subjectEditor,   0.2529f, 0.3294f, 0.2695f, 0.0356f);
    place (bodyEditor,      0.2529f, 0.405f,  0.5039f, 0.2493f);
    place (sendButton,      0.251f,  0.6884f, 0.0938f, 0.0356f);
}

void PanelShare::buttonClicked (juce::Button* button)
{
    if (button == &sendButton)
        send();
}

ShareMessage PanelShare::message() const
{
    // The values are matched by position, so their order must follow the fields of ShareMessage.
    return { senderEditor.getText(), recipientEditor.getText(), subjectEditor.getText(), bodyEditor.getText() };
}

void PanelShare::send()
{
    // Taken once, so the texts that were checked are also the ones sent.
    auto texts = message();

    if (auto error = ShareAddressCheck::findError (texts.sender, texts.recipient); error.isNotEmpty())
    {
        processor->getDialogs().showWarning (ShareAddressCheck::errorTitle, error);
        return;
    }

    // Stored before the requests run, so the texts are kept even when the share fails or is
    // cancelled.
    storeTexts();

    // The worker uses the transport by reference, so it has to live here until PresetShare::send
    // returns.
    UrlShareTransport transport;
    auto report = PresetShare::send (ShareServiceAddress::fromSettings (processor->getSettings()), filesToShare, texts,
                                     { transport, UploadSysexThread::runWithProgressWindow });

    // The two decisions are independent: a failed e-mail request hides the panel and shows the
    // box, a failed upload shows the box over the open form, and a cancel does neither.
    if (report.hidesPanel())
        setVisible (false);

    if (report.text.isNotEmpty())
        processor->getDialogs().showWarning (report.title, report.text);
}
